/*
 * Makes one TCP connection out of a host's list of addresses, with a single deadline covering the
 * lookup and every attempt. Each attempt starts a non-blocking connect, polls for its end beside
 * the cancel descriptor, and reads the outcome from the socket. The first socket to connect goes
 * to the caller, who then owns it; a failed attempt closes its own and leaves a cause from which
 * the overall result is chosen.
 */
#include "link/tcp/TcpConnector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/tcp/HostLookup.h"
#include "util/SteadyMs.h"

namespace zelvan {

namespace {

// A network gone without a word (a cable pulled, a server switched off)
// is noticed within about 11 s while idle, and within 10 s of a request
// that is not acknowledged.
constexpr int kKeepIdleS = 5;
// The first probe goes out after 5 s of silence, and three unanswered ones 2 s apart end the
// connection: 5 + 3 * 2 = 11 s.
constexpr int kKeepIntervalS = 2;
constexpr int kKeepCount = 3;
constexpr unsigned kUserTimeoutMs = 10000;

// The brackets keep an IPv6 address apart from its port: "::1" with port 4001 reads "[::1]:4001".
std::string AddressText(const HostAddress& a) {
  char text[INET6_ADDRSTRLEN] = "?";
  uint16_t port = 0;
  if (a.family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&a.address);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
    return std::string(text) + ":" + std::to_string(port);
  }
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a.address);
  ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
  port = ntohs(in6->sin6_port);
  return "[" + std::string(text) + "]:" + std::to_string(port);
}

void TuneSocket(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
  ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
}

// One address: the connected socket, or -1 with the cause in `result`.
int ConnectOne(const HostAddress& a, int64_t deadlineMs, int cancelFd, OpenResult& result) {
  const std::string where = AddressText(a);
  const int fd = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    // Saved at once, as building the message could change errno.
    const int err = errno;
    result = {OpenError::kOther, where + ": " + std::strerror(err)};
    return -1;
  }
  TuneSocket(fd);
  int err = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.length) != 0) err = errno;
  // An interrupted connect goes on in the background just like one in progress, so both are waited
  // for and connect is not called again.
  while (err == EINPROGRESS || err == EINTR) {
    const int64_t left = deadlineMs - SteadyMs();
    if (left <= 0) {
      // Maps to kTimedOut below, which also stops Connect from trying further addresses.
      err = ETIMEDOUT;
      break;
    }
    pollfd fds[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
    const int ready = ::poll(fds, cancelFd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) {
      err = errno;
      break;
    }
    if (ready > 0 && cancelFd >= 0 && fds[1].revents != 0) {
      ::close(fd);
      result = {OpenError::kCancelled, where + ": cancelled"};
      return -1;
    }
    if (ready > 0 && fds[0].revents != 0) {
      socklen_t length = sizeof err;
      // Readiness only says the attempt is over; SO_ERROR says how, with 0 for connected.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
      break;
    }
  }
  if (err == 0) return fd;
  ::close(fd);
  result = {TcpConnector::CauseOf(err), where + ": " + std::strerror(err)};
  return -1;
}

}  // namespace

OpenError TcpConnector::CauseOf(int err) {
  switch (err) {
    case ECONNREFUSED:
      return OpenError::kRefused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
      return OpenError::kUnreachable;
    case ETIMEDOUT:
      return OpenError::kTimedOut;
    default:
      return OpenError::kOther;
  }
}

Connection TcpConnector::Connect(const std::string& host, uint16_t port, int64_t deadlineMs, int cancelFd) {
  const LookupResult found = HostLookup::Find(host, port, deadlineMs, cancelFd);
  if (!found.result.Opened()) return {-1, found.result};
  // The first address's cause is kept unless it said nothing particular;
  // a time-out or a cancel ends the trying, as the deadline is the whole
  // connection's.
  Connection out;
  for (const HostAddress& a : found.addresses) {
    OpenResult tried;
    const int fd = ConnectOne(a, deadlineMs, cancelFd, tried);
    if (fd >= 0) return {fd, {}};
    // A result still at its default counts as opened, so the first failure is always stored.
    // Refused then unreachable reports refused; kOther then refused also reports refused.
    if (out.result.Opened() || out.result.error == OpenError::kOther) out.result = tried;
    if (tried.error == OpenError::kCancelled || tried.error == OpenError::kTimedOut) {
      out.result = tried;
      break;
    }
  }
  return out;
}

}  // namespace zelvan
