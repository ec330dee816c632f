#include "transaction/CommProtocol.h"

#include <algorithm>
#include <array>
#include <limits>

#include "protocol/AnswerInfoLength.h"

namespace zelvan {

namespace {
constexpr int kNotSent = -1;  // Attempt(): a stop during the guard, nothing written
// The quiet-line guard gives up after this many of its own times with the
// line never quiet for one: a jabbering unit, a wrong rate or a loop-back
// would otherwise hold the request back for ever.
constexpr int kGuardTimes = 3;
// Once a ring buffer's worth has come within the guard, the line is
// flooding: it is looked at again only after this pause, so its bytes are
// not taken (and logged) one read at a time.
constexpr int kFloodPauseMs = 100;
}  // namespace

CommProtocol::CommProtocol(AttemptSubscriber& records, LineClock& clock, const UtcClock& utc)
    : records_(records), clock_(clock), utc_(utc) {}

// --- requests ---

void CommProtocol::BuildRequest(Link& link, const Request& request, int attempt) {
  EncodedRequest encoded = EncodeRequest(request.address, request.command, request.info.data(),
                                         static_cast<int>(request.info.size()));
  attempt_ = AttemptRecord{};
  attempt_.transactionId = lastId_;
  attempt_.address = request.address;
  attempt_.command = request.command;
  attempt_.attempt = attempt;
  attempt_.request = encoded.chars;
  writeStartMs_ = clock_.NowMs();
  link.Write(encoded.chars.data(), static_cast<int>(encoded.chars.size()));
  writeEndMs_ = clock_.NowMs();
  attempt_.writtenLineMs = writeEndMs_;
  attempt_.writtenUtcMs = utc_.NowMs();
  SentRequest sent;
  sent.transactionId = lastId_;
  sent.writtenUtcMs = attempt_.writtenUtcMs;
  sent.address = request.address;
  sent.command = request.command;
  sent.attempt = attempt;
  sent.bytes = std::move(encoded.bytes);
  records_.OnSent(sent);
}

// --- responses ---

int CommProtocol::ParseResponse(Link& link, uint8_t cid2, const WaitPolicy& policy) {
  int64_t eoiArrivalMs = 0;
  attempt_.command = cid2;
  attempt_.answer.clear();
  attempt_.answerMs = -1;
  attempt_.returnCode = 0;
  attempt_.protocolVersion.clear();
  if (CollectFrame(link, eoiArrivalMs)) {
    NoteAnswer(scanner_.Frame(), scanner_.Length(), eoiArrivalMs);
    attempt_.result = AcceptFrame(scanner_.Frame(), scanner_.Length(), cid2, policy);
  } else {
    attempt_.result = ParseResult::kNoFrame;
    // Logged as silence is, but told apart: the answer was late, not missing.
    if (scanner_.Length() > 0) {
      attempt_.answer.assign(scanner_.Frame(), scanner_.Frame() + scanner_.Length());
      attempt_.result = ParseResult::kIncomplete;
    }
  }
  return ResultCode(attempt_.result);
}

// What the attempt record keeps of the frame found. A frame whose last byte
// came before this request was written answers an earlier one: it has no
// answer time of its own.
void CommProtocol::NoteAnswer(const uint8_t* frame, int length, int64_t eoiArrivalMs) {
  attempt_.answer.assign(frame, frame + length);
  if (length >= 9) attempt_.returnCode = HexPairToByte(frame[7], frame[8]);
  if (eoiArrivalMs >= writeStartMs_ && writeStartMs_ > 0) {
    attempt_.answerMs = static_cast<int32_t>(std::max<int64_t>(0, eoiArrivalMs - writeEndMs_));
  }
}

// The buffer is asked for anew at every byte: the receive thread may add
// bytes while the frame is being collected. A frame cut short by an empty
// buffer is abandoned; its bytes stay consumed.
bool CommProtocol::CollectFrame(Link& link, int64_t& eoiArrivalMs) {
  scanner_.Reset();
  uint8_t byte = 0;
  while (link.Received().Read(&byte, 1, &eoiArrivalMs) == 1) {
    if (scanner_.Push(byte)) return true;
  }
  return false;
}

// The version of a frame that answers this request is kept whatever else
// is wrong with it, as the console always has.
ParseResult CommProtocol::AcceptFrame(const uint8_t* frame, int length, uint8_t cid2,
                                      const WaitPolicy& policy) {
  const FrameCheck check = CheckFrame(frame, length);
  const bool foreign =
      check.hasVersion && Foreign(frame, length, cid2, check.result == ParseResult::kOk, policy);
  if (check.hasVersion && !foreign) {
    char text[5];
    attempt_.protocolVersion = VersionText(check.version, text);
  }
  if (check.result != ParseResult::kOk) return check.result;
  if (foreign) return ParseResult::kLateOrForeign;
  return ParseResult::kOk;
}

// Fast mode takes the first whole frame that comes, so an answer to an
// earlier request must be told by its INFO length (the template's parser
// never compares it); so must a plan, whatever the wait. The template
// ignores ADR; fast mode, a scan and a plan cannot: another unit's answer
// is not the answer to the request sent.
bool CommProtocol::Foreign(const uint8_t* frame, int length, uint8_t cid2, bool valid,
                           const WaitPolicy& policy) const {
  if ((policy.checkAddress || policy.fast) && HexPairToByte(frame[3], frame[4]) != attempt_.address) {
    return true;
  }
  return valid && (policy.fast || policy.ownAnswers) && !AnswerInfoFits(cid2, static_cast<size_t>(length));
}

// Whatever is on the line before a request cannot answer it. After an
// attempt that got no whole frame of its own, its answer may be under way:
// the guard starts when that attempt ended and starts again at every byte
// that comes, so a unit that answers within it is waited for; it gives up
// when the line has not once been quiet for it within kGuardTimes of it.
CommProtocol::Clear CommProtocol::ClearLine(Link& link, const Request& request, int guardMs,
                                            const std::stop_token& stop) {
  std::vector<uint8_t> dropped;
  Clear cleared = Clear::kReady;
  const int64_t startMs = clock_.NowMs();
  const int64_t giveUpMs = startMs + static_cast<int64_t>(kGuardTimes) * guardMs;
  int64_t quietFrom = TakeLine(link, dropped) > 0 ? startMs : busySinceMs_;
  while (lineBusy_) {
    if (stop.stop_requested() || link.Lost()) {
      cleared = Clear::kStopped;
      break;
    }
    const int64_t nowMs = clock_.NowMs();
    if (quietFrom + guardMs <= nowMs) {
      lineBusy_ = false;
      break;
    }
    if (nowMs >= giveUpMs) {
      cleared = Clear::kNeverQuiet;
      break;
    }
    const int64_t untilMs = std::min(quietFrom + guardMs, giveUpMs);
    const int ms = static_cast<int>(std::min<int64_t>(untilMs - nowMs, std::numeric_limits<int>::max()));
    clock_.WaitForBytes(link, clock_.After(ms), stop);
    if (TakeLine(link, dropped) > 0) quietFrom = clock_.NowMs();
    // A line that never goes quiet still shows what it brings, a sample
    // at a time.
    if (dropped.size() >= RxRingBuffer::kStorage) {
      ReportDrop(request, dropped);
      clock_.SleepUntil(clock_.After(static_cast<int>(std::min<int64_t>(kFloodPauseMs, giveUpMs - nowMs))), stop);
    }
  }
  ReportDrop(request, dropped);
  return cleared;
}

int CommProtocol::TakeLine(Link& link, std::vector<uint8_t>& dropped) {
  link.TakeArrived();
  std::array<uint8_t, RxRingBuffer::kStorage> left{};
  int total = 0;
  for (;;) {
    const int n = link.Received().Read(left.data(), static_cast<int32_t>(left.size()));
    if (n <= 0) return total;
    dropped.insert(dropped.end(), left.begin(), left.begin() + n);
    total += n;
  }
}

void CommProtocol::ReportDrop(const Request& request, std::vector<uint8_t>& dropped) {
  if (dropped.empty()) return;
  DroppedBytes drop;
  drop.utcMs = utc_.NowMs();
  drop.address = request.address;
  drop.command = request.command;
  drop.bytes.swap(dropped);
  records_.OnDropped(drop);
}

// --- transaction ---

TransactionOutcome CommProtocol::Transact(Link& link, const Request& request,
                                          const WaitPolicy& policy, const std::stop_token& stop) {
  TransactionOutcome outcome;
  outcome.id = ++lastId_;
  outcome.address = request.address;
  outcome.command = request.command;
  for (int attempt = 1; attempt <= policy.attempts; ++attempt) {
    const int waitMs = policy.waitMs > 0 ? policy.waitMs : WaitTimeMs(link.Rate());
    if (link.Lost()) {
      // Nothing can be sent on a line that went away: no frame is logged
      // or counted, and the wait still paces a caller that loops.
      clock_.SleepUntil(clock_.After(waitMs), stop);
      outcome.end = TransactionEnd::kLost;
      break;
    }
    const int result = Attempt(link, request, policy, attempt, stop);
    if (result == kNotSent) {
      outcome.end = TransactionEnd::kStopped;
      break;
    }
    outcome.attempts = attempt;
    outcome.lastResult = attempt_.result;
    if (result == kParseOk) {
      outcome.end = TransactionEnd::kAnswered;
      break;
    }
    if (attempt < policy.attempts && stop.stop_requested()) {
      outcome.end = TransactionEnd::kStopped;
      break;
    }
  }
  records_.OnTransaction(outcome);
  return outcome;
}

int CommProtocol::Attempt(Link& link, const Request& request, const WaitPolicy& policy,
                          int attempt, const std::stop_token& stop) {
  const int waitMs = policy.waitMs > 0 ? policy.waitMs : WaitTimeMs(link.Rate());
  // Fast mode takes the first frame that comes: a late answer to an
  // earlier request must not be on the line by then. Nothing is sent when
  // a stop came during the guard, or the line never went quiet.
  if (policy.fast || policy.ownAnswers) {
    const Clear cleared = ClearLine(link, request, waitMs + std::max(policy.gapMs, 0), stop);
    if (cleared == Clear::kStopped) return kNotSent;
    if (cleared == Clear::kNeverQuiet) return NeverQuiet(request, attempt);
  }
  records_.Settle();  // what promised to keep the last attempt's records has them
  BuildRequest(link, request, attempt);
  const LineClock::TimePoint deadline = clock_.After(waitMs);
  if (policy.fast) {
    clock_.WaitForFrame(link, deadline, stop);
  } else {
    clock_.SleepUntil(deadline, stop);
  }
  const int result = ParseResponse(link, request.command, policy);
  const ParseResult r = attempt_.result;
  lineBusy_ = r == ParseResult::kNoFrame || r == ParseResult::kIncomplete || r == ParseResult::kLateOrForeign;
  busySinceMs_ = clock_.NowMs();
  records_.OnAttempt(attempt_);
  return result;
}

// The attempt that the guard gave up on: its record says so, with nothing
// sent and nothing found. The line stays busy for the next attempt.
int CommProtocol::NeverQuiet(const Request& request, int attempt) {
  attempt_ = AttemptRecord{};
  attempt_.transactionId = lastId_;
  attempt_.writtenUtcMs = utc_.NowMs();
  attempt_.address = request.address;
  attempt_.command = request.command;
  attempt_.attempt = attempt;
  attempt_.result = ParseResult::kLineNeverQuiet;
  busySinceMs_ = clock_.NowMs();
  attempt_.writtenLineMs = busySinceMs_;  // when it would have gone
  records_.OnAttempt(attempt_);
  return ResultCode(attempt_.result);
}

}  // namespace zelvan
