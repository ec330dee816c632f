/*
 * Runs the simulated units on a pseudo-terminal in one poll loop. Bytes read from the master are
 * cut into frames, the units answer them, the fault stage may drop or alter an answer, and the
 * result waits in output_ until its due time, when Flush writes it. writeBlocked_ links the two
 * ends: Flush sets it when the line takes no more, and Run clears it once poll reports room.
 * Signals are handled in the same loop, between writing and reading.
 */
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

SimDeviceConfig DeviceConfig(const SimOptions& o) {
  SimDeviceConfig c;
  c.steady = o.steady;
  c.drift = o.drift;
  c.seed = o.seed;
  c.alarms = o.alarms;
  c.silentCodes = o.silentCodes;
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

SimServer::SimServer(const SimOptions& options, PtyPort& port, SignalWatch& signals, std::FILE* trace)
    : port_(port),
      signals_(signals),
      trace_(trace),
      delayMs_(options.delayMs),
      pace_(options.pace),
      turnaroundMs_(options.turnaroundMs),
      hangupAfter_(options.hangupAfter),
      units_(DeviceConfig(options), options.addresses, SteadyMs()),
      faults_(options.seed, FaultRates{options.dropRate, options.corruptRate, options.noiseRate,
                                       options.splitRate}),
      output_(kOutputCapacity) {}

ServeResult SimServer::Run() {
  while (true) {
    const FlushResult flushed = Flush(SteadyMs());
    if (flushed == FlushResult::kAnswerLimit) return ServeResult::kHungUp;
    if (flushed == FlushResult::kFailed) return ServeResult::kLineFailed;
    pollfd fds[2] = {{signals_.Fd(), POLLIN, 0}, {port_.MasterFd(), POLLIN, 0}};
    // A full line waits for room; otherwise wake when the next chunk is due.
    int timeout = output_.TimeoutMs(SteadyMs());
    if (writeBlocked_) {
      fds[1].events |= POLLOUT;
      // A chunk already due would otherwise keep poll from sleeping while the line is full, so
      // just room on the line, a request or a signal ends this wait.
      timeout = -1;
    }
    if (poll(fds, 2, timeout) < 0) {
      if (errno == EINTR) continue;
      return ServeResult::kLineFailed;
    }
    // Signals come before input, so an alarm raised in this wake-up precedes the requests read in
    // it. A stop returns at once and leaves queued answers unwritten.
    for (SignalEvent e = signals_.Take(); e != SignalEvent::kNone; e = signals_.Take()) {
      if (e == SignalEvent::kStop) return ServeResult::kStopped;
      units_.RaiseNextAlarm();
      Trace("-- alarm raised");
    }
    if (fds[1].revents & POLLOUT) writeBlocked_ = false;
    if ((fds[1].revents & POLLIN) && !ReadLine(SteadyMs())) return ServeResult::kLineFailed;
    // The held slave keeps the master from hanging up; if it does anyway,
    // stop rather than wake on it forever.
    if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) && !(fds[1].revents & POLLIN)) {
      return ServeResult::kLineFailed;
    }
  }
}

// Reads until the master has nothing left, which needs a non-blocking descriptor, or the last read
// would wait. End of file and other errors return false, and frames gathered in that call are then
// not handled.
bool SimServer::ReadLine(int64_t nowMs) {
  uint8_t buf[512];
  std::vector<std::string> frames;
  while (true) {
    const ssize_t n = read(port_.MasterFd(), buf, sizeof buf);
    if (n > 0) {
      scanner_.Feed(buf, static_cast<size_t>(n), frames);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;
  }
  for (const std::string& f : frames) HandleFrame(f, nowMs);
  return true;
}

void SimServer::HandleFrame(const std::string& frame, int64_t nowMs) {
  Trace("rx " + Escape(frame));
  const SimReply reply = units_.Handle(frame, nowMs);
  if (reply.frame.empty()) {
    Trace(std::string("-- no answer: ") + Reason(reply));
    return;
  }
  // Comes after Handle, so the request has reached the unit even when its answer is dropped. Shape
  // runs before the room test, so a full queue does not change how often it is called.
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
  const int baud = LinePacer::EffectiveBaud(port_.LineBaud());
  std::vector<PacedChunk> chunks = pacer_.Schedule(d.first, readyMs, baud);
  if (!d.second.empty()) {
    // The gap counts from the end of the first part on the line, so LineFreeMs must be read after
    // that part has been scheduled.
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
    if (bytes.empty()) return FlushResult::kIdle;
    const ssize_t n = write(port_.MasterFd(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return FlushResult::kFailed;
    // A short write means the line is full. Setting the flag ends the loop, and Consume is told
    // just the count that was written.
    if (n <= 0 || static_cast<size_t>(n) < bytes.size()) writeBlocked_ = true;
    if (n > 0 && output_.Consume(static_cast<size_t>(n)) && ++answersSent_ == hangupAfter_) {
      return FlushResult::kAnswerLimit;
    }
  }
  return FlushResult::kBlocked;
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
