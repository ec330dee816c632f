#include "tools/sim/SimServer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <vector>

#include "util/SteadyMs.h"

namespace zelvan::sim {

namespace {

// Far more than any console leaves unread; a reader that stalls loses
// answers instead of growing the unit.
constexpr size_t kOutputCapacity = 64 * 1024;
// How long a hang-up waits for the last answer to reach the console.
constexpr int kDrainMs = 1000;

SimDeviceConfig DeviceConfig(const SimOptions& o) {
  SimDeviceConfig c;
  c.steady = o.steady;
  c.drift = o.drift;
  c.seed = o.seed;
  c.alarms = o.alarms;
  c.silentCodes = o.silentCodes;
  c.answerAddress = o.answerAs;
  c.startClock = ShiftToConsoleZone(SystemUtcClock().Now());
  return c;
}

const char* Reason(const SimReply& r) {
  switch (r.outcome) {
    case RequestOutcome::kOtherAddress: return "other address";
    case RequestOutcome::kSilenced: return "silent code";
    default: break;
  }
  switch (r.check) {
    case FrameCheck::kTooShort: return "too short";
    case FrameCheck::kTooLong: return "too long";
    case FrameCheck::kNotHex: return "not hex";
    case FrameCheck::kBadChecksum: return "bad checksum";
    default: return "no answer";
  }
}

}  // namespace

SimServer::SimServer(const SimOptions& options, SimLine& line, SignalWatch& signals, std::FILE* trace,
                     SimTap* tap)
    : line_(line),
      signals_(signals),
      trace_(trace),
      tap_(tap),
      delayMs_(options.delayMs),
      pace_(options.pace),
      turnaroundMs_(options.turnaroundMs),
      hangupAfter_(options.hangupAfter),
      jabber_(options.jabber),
      noise_(options.seed),
      units_(DeviceConfig(options), options.addresses, SteadyMs()),
      faults_(options.seed, FaultRates{options.dropRate, options.corruptRate, options.noiseRate,
                                       options.splitRate}),
      output_(kOutputCapacity) {}

// A network line outlives its consoles: one that goes, or is hung up on,
// is followed by the next, with the unit's state kept as a unit's is.
ServeResult SimServer::Run() {
  for (;;) {
    if (line_.Fd() < 0 && !AwaitConsole()) return ServeResult::kStopped;
    const ServeResult result = ServeLine();
    if (result == ServeResult::kStopped) return result;
    if (result == ServeResult::kHungUp) line_.WaitDrained(kDrainMs);
    if (!line_.Drop()) return result;
    Trace(result == ServeResult::kHungUp     ? "-- hung up"
          : result == ServeResult::kReplaced ? "-- console replaced by the next"
                                             : "-- console gone");
    output_ = OutputQueue(kOutputCapacity);
    scanner_ = RequestScanner();
    pacer_ = LinePacer();
    writeBlocked_ = false;
    answersSent_ = 0;
  }
}

// False when told to stop while no console was connected.
bool SimServer::AwaitConsole() {
  for (;;) {
    pollfd fds[2] = {{signals_.Fd(), POLLIN, 0}, {line_.ListenFd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return false;
    if (!TakeSignals()) return false;
    if ((fds[1].revents & POLLIN) && line_.Accept()) {
      Trace("-- console connected");
      return true;
    }
  }
}

// False on a stop signal; an alarm signal raises the next alarm.
bool SimServer::TakeSignals() {
  for (SignalEvent e = signals_.Take(); e != SignalEvent::kNone; e = signals_.Take()) {
    if (e == SignalEvent::kStop) return false;
    units_.RaiseNextAlarm();
    Trace("-- alarm raised");
  }
  return true;
}

ServeResult SimServer::ServeLine() {
  while (true) {
    const FlushResult flushed = Flush(SteadyMs());
    if (flushed == FlushResult::kAnswerLimit) return ServeResult::kHungUp;
    if (flushed == FlushResult::kFailed) return ServeResult::kLineFailed;
    // A console that connects while another is served takes the line
    // over, as a device server that kicks the old user does.
    pollfd fds[3] = {{signals_.Fd(), POLLIN, 0}, {line_.Fd(), POLLIN, 0}, {line_.ListenFd(), POLLIN, 0}};
    // A full line waits for room; otherwise wake when the next chunk is due.
    int timeout = output_.TimeoutMs(SteadyMs());
    if (writeBlocked_) {
      fds[1].events |= POLLOUT;
      timeout = -1;
    }
    if (poll(fds, line_.ListenFd() >= 0 ? 3 : 2, timeout) < 0) {
      if (errno == EINTR) continue;
      return ServeResult::kLineFailed;
    }
    if (!TakeSignals()) return ServeResult::kStopped;
    if (fds[1].revents & POLLOUT) writeBlocked_ = false;
    if ((fds[1].revents & POLLIN) && !ReadLine(SteadyMs())) return ServeResult::kLineFailed;
    // The held slave keeps the master from hanging up; if it does anyway,
    // stop rather than wake on it forever.
    if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) && !(fds[1].revents & POLLIN)) {
      return ServeResult::kLineFailed;
    }
    // After the line: a console that closed and connected again is seen
    // gone first, and then simply connects.
    if (fds[2].revents & POLLIN) return ServeResult::kReplaced;
  }
}

bool SimServer::ReadLine(int64_t nowMs) {
  uint8_t buf[512];
  std::vector<std::string> frames;
  while (true) {
    const ssize_t n = read(line_.Fd(), buf, sizeof buf);
    if (n > 0) {
      if (tap_ != nullptr) tap_->Copy(buf, static_cast<size_t>(n), true);
      scanner_.Feed(buf, static_cast<size_t>(n), frames);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;
  }
  for (const std::string& f : frames) HandleFrame(f, nowMs);
  CheckTap();
  return true;
}

void SimServer::CheckTap() {
  if (tap_ == nullptr) return;
  const size_t n = tap_->TakeListenerBytes();
  if (n > 0) Trace("-- tap: " + std::to_string(n) + " bytes came from a listener");
}

void SimServer::HandleFrame(const std::string& frame, int64_t nowMs) {
  // What the console (or a device server for it) set the line to, each
  // time it changes: RFC 2217 sets it from afar.
  const int baud = line_.LineBaud();
  if (baud != lineBaud_ && baud > 0) Trace("-- line " + std::to_string(baud) + " baud");
  lineBaud_ = baud;
  Trace("rx " + Escape(frame));
  const SimReply reply = units_.Handle(frame, nowMs);
  if (reply.frame.empty()) {
    Trace(std::string("-- no answer: ") + Reason(reply));
    return;
  }
  const Delivery d = faults_.Shape(reply.frame);
  if (d.dropped) {
    Trace("-- answer dropped");
    return;
  }
  if (!output_.Fits(d.first.size() + d.second.size())) {
    Trace("-- answer dropped: line not read");
    return;
  }
  Queue(d, nowMs);
}

void SimServer::Queue(const Delivery& d, int64_t nowMs) {
  const int64_t due = nowMs + delayMs_;
  std::string notes;
  if (pace_) {
    notes = QueuePaced(d, due + turnaroundMs_);
  } else {
    // The last argument marks an answer's final chunk. With a delay of 100 and a gap of 5, the
    // parts are due at nowMs + 100 and nowMs + 105.
    output_.Push(d.first, due, d.second.empty());
    if (!d.second.empty()) output_.Push(d.second, due + d.gapMs, true);
  }
  if (d.noiseBytes > 0) notes += " noise " + std::to_string(d.noiseBytes);
  if (d.corrupted) notes += " corrupt";
  if (!d.second.empty()) notes += " split +" + std::to_string(d.gapMs) + "ms";
  if (delayMs_ > 0) notes += " delay " + std::to_string(delayMs_) + "ms";
  Trace("tx " + Escape(d.first + d.second) + (notes.empty() ? "" : " --" + notes));
}

std::string SimServer::QueuePaced(const Delivery& d, int64_t readyMs) {
  const int baud = LinePacer::EffectiveBaud(line_.LineBaud());
  std::vector<PacedChunk> chunks = pacer_.Schedule(d.first, readyMs, baud);
  if (!d.second.empty()) {
    auto rest = pacer_.Schedule(d.second, pacer_.LineFreeMs() + d.gapMs, baud);
    chunks.insert(chunks.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  }
  for (size_t i = 0; i < chunks.size(); ++i) {
    output_.Push(std::move(chunks[i].bytes), chunks[i].dueMs, i + 1 == chunks.size());
  }
  return " paced " + std::to_string(baud) + " baud";
}

SimServer::FlushResult SimServer::Flush(int64_t nowMs) {
  while (!writeBlocked_) {
    const std::string_view bytes = output_.Due(nowMs);
    if (bytes.empty() && jabber_) return Jabber() ? FlushResult::kBlocked : FlushResult::kFailed;
    if (bytes.empty()) return FlushResult::kIdle;
    const ssize_t n = write(line_.Fd(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && tap_ != nullptr) {
      tap_->Copy(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<size_t>(n), false);
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return FlushResult::kFailed;
    if (n <= 0 || static_cast<size_t>(n) < bytes.size()) writeBlocked_ = true;
    if (n > 0 && output_.Consume(static_cast<size_t>(n)) && ++answersSent_ == hangupAfter_) {
      return FlushResult::kAnswerLimit;
    }
  }
  return FlushResult::kBlocked;
}

// A piece at a time, then back to the poll, which wakes as soon as the
// line has room again: requests and signals are still seen.
bool SimServer::Jabber() {
  constexpr size_t kPiece = 256;
  char piece[kPiece];
  for (char& c : piece) {
    const auto b = static_cast<uint8_t>(noise_() & 0xFF);
    c = static_cast<char>(b == 0x7E ? 0x7F : b);
  }
  const ssize_t n = write(line_.Fd(), piece, kPiece);
  if (n > 0 && tap_ != nullptr) tap_->Copy(reinterpret_cast<const uint8_t*>(piece), static_cast<size_t>(n), false);
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
  writeBlocked_ = true;
  return true;
}

void SimServer::Trace(const std::string& line) {
  if (trace_ == nullptr) return;
  std::fprintf(trace_, "%s\n", line.c_str());
  std::fflush(trace_);
}

std::string SimServer::Escape(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    // Without the cast a byte from 0x80 up would be negative where char is signed, and %02X would
    // then print more than the two digits hex has room for.
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(ch);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace zelvan::sim
