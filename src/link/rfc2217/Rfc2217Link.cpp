/*
 * Opens the RFC 2217 conversation on a connected socket, then filters the traffic both ways.
 * Handshake polls and reads until session_ leaves its two waiting stages or the deadline passes,
 * and Outcome turns the stage reached into the result. After that, Decode strips commands from
 * what arrives and WriteData escapes what leaves. Handshake has to run first, since it creates the
 * session_ that Decode uses; commands_ and reply_ are scratch space shared by the reading methods.
 */
#include "link/rfc2217/Rfc2217Link.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "link/rfc2217/Telnet.h"
#include "util/SteadyMs.h"

namespace zelvan {

namespace {

// The handshake's own writes, before the link owns the socket: a few
// bytes each, which a fresh connection's send buffer always takes.
bool SendNow(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
    // an error return instead of a SIGPIPE that could end the process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

OpenResult Rfc2217Link::Handshake(int fd, int baudRate, int64_t deadlineMs) {
  // A command cut off when an earlier connection ended would otherwise swallow the first bytes of
  // this one.
  reader_.Reset();
  session_.emplace(baudRate);
  // Kept only for the wording in Outcome; the time limit itself is deadlineMs.
  negotiateMs_ = Times().negotiateMs;
  if (!SendNow(fd, session_->Greeting())) {
    return {OpenError::kNegotiation, std::string("sending the Telnet options: ") + std::strerror(errno)};
  }
  using Stage = Rfc2217Session::Stage;
  while (session_->State() == Stage::kAsking || session_->State() == Stage::kSetting) {
    const int64_t left = deadlineMs - SteadyMs();
    if (left <= 0) return Outcome();
    pollfd fds[2] = {{fd, POLLIN, 0}, {CancelFd(), POLLIN, 0}};
    const int ready = ::poll(fds, CancelFd() >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return {OpenError::kOther, std::strerror(errno)};
    // A time-out or a signal goes round again, and the check of `left` ends the loop.
    if (ready <= 0) continue;
    if (CancelFd() >= 0 && fds[1].revents != 0) return {OpenError::kCancelled, "cancelled"};
    if (!ReadHandshake(fd)) {
      return {OpenError::kNegotiation, "the server closed the connection during the RFC 2217 negotiation"};
    }
  }
  return Outcome();
}

// Data that comes before the line is set is dropped: nothing has been
// asked of the unit yet.
bool Rfc2217Link::ReadHandshake(int fd) {
  uint8_t chunk[256];
  const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n == 0) return false;
  // Nothing to read yet, or a signal, is no close: the caller simply polls again.
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  commands_.clear();
  reader_.Feed(chunk, static_cast<int32_t>(n), commands_);
  reply_.clear();
  for (const TelnetCommand& c : commands_) session_->Take(c, reply_);
  return reply_.empty() || SendNow(fd, reply_);
}

OpenResult Rfc2217Link::Outcome() const {
  using Stage = Rfc2217Session::Stage;
  const std::string within = " within " + std::to_string(negotiateMs_) + " ms";
  switch (session_->State()) {
    case Stage::kSet:
      return {};
    case Stage::kRefused:
      return {OpenError::kNegotiation, "the server refuses the RFC 2217 com-port option"};
    case Stage::kWrongRate:
      return {OpenError::kBadRate, session_->Problem()};
    case Stage::kWrongLine:
      return {OpenError::kNegotiation, session_->Problem()};
    case Stage::kSetting:
      return {OpenError::kNegotiation, "the server did not confirm the line settings" + within};
    case Stage::kAsking:
      break;
  }
  return {OpenError::kNegotiation,
          "no answer to the RFC 2217 com-port option" + within + " (a raw TCP port gives none: open it as tcp://)"};
}

int32_t Rfc2217Link::Decode(uint8_t* bytes, int32_t n) {
  commands_.clear();
  // Feed packs the data to the front of `bytes`, so the result may be less than n, and 0 when only
  // commands came.
  const int32_t data = reader_.Feed(bytes, n, commands_);
  if (commands_.empty()) return data;
  reply_.clear();
  for (const TelnetCommand& c : commands_) session_->Take(c, reply_);
  if (!reply_.empty()) SendControl(reply_.data(), static_cast<int>(reply_.size()));
  return data;
}

// How many of the caller's bytes went is told from how many escaped ones did.
int Rfc2217Link::WriteData(const uint8_t* bytes, int n, int64_t deadlineMs) {
  escaped_.clear();
  Rfc2217Session::Escape(bytes, n, escaped_);
  const int sent = WriteAll(escaped_.data(), static_cast<int>(escaped_.size()), deadlineMs);
  if (sent == static_cast<int>(escaped_.size())) return n;
  int whole = 0;
  for (int i = 0, used = 0; i < n; ++i) {
    // A byte counts only when its whole escaped form went. For 41 FF 42 (hex), sent as 41 FF FF
    // 42, a `sent` of 2 covers the first byte, but the second needs 3, so 1 is returned.
    used += bytes[i] == telnet::kIac ? 2 : 1;
    if (used > sent) break;
    whole = i + 1;
  }
  return whole;
}

}  // namespace zelvan
