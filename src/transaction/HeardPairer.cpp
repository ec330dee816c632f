#include "transaction/HeardPairer.h"

#include <algorithm>

#include "protocol/AnswerInfoLength.h"
#include "protocol/FrameCodec.h"
#include "transaction/Request.h"

namespace zelvan {

namespace {

uint8_t PairAt(const std::vector<uint8_t>& chars, size_t at) {
  return HexPairToByte(chars[at], chars[at + 1]);
}

// The request as the send log shows it: SOI, the hex pairs as bytes, EOI.
std::vector<uint8_t> ByteValues(const std::vector<uint8_t>& chars) {
  std::vector<uint8_t> bytes{kSoi};
  for (size_t i = 1; i + 2 < chars.size(); i += 2) {
    bytes.push_back(PairAt(chars, i));
  }
  bytes.push_back(kEoi);
  return bytes;
}

}  // namespace

void HeardPairer::Take(const HeardFrameBytes& heard, int64_t utcMinusSteadyMs) {
  const int64_t utcMs = heard.eoiMs + utcMinusSteadyMs;
  if (heard.noiseBytes > 0) Noise(heard.noiseBytes, utcMs);
  if (heard.chars.empty()) return;
  Advance(heard.eoiMs, utcMinusSteadyMs);
  Heard frame;
  frame.chars = heard.chars;
  frame.eoiMs = heard.eoiMs;
  frame.utcMs = utcMs;
  const int length = static_cast<int>(frame.chars.size());
  if (length < kMinFrameLength || length > kLongestFrame) {
    Stray(StrayKind::kUnreadable, frame, length < kMinFrameLength ? ParseResult::kTooShort
                                                                  : ParseResult::kBadLength);
    return;
  }
  frame.address = PairAt(frame.chars, 3);
  frame.command = PairAt(frame.chars, 7);
  if (!CarriesCommand(frame.chars.data(), length)) {
    TakeAnswer(std::move(frame));
    return;
  }
  const FrameCheck check = CheckRequestFrame(frame.chars.data(), length);
  // Not this protocol's request at all: no master of ours sent it.
  if (check.result == ParseResult::kBadVersion || check.result == ParseResult::kBadDeviceType) {
    Stray(StrayKind::kUnreadable, frame, check.result);
    return;
  }
  TakeRequest(std::move(frame), check.result);
}

void HeardPairer::Advance(int64_t nowMs, int64_t utcMinusSteadyMs) {
  (void)utcMinusSteadyMs;
  if (pending_ && nowMs > pending_->eoiMs + waitMs_ + kSlackMs) {
    EndAttempt(nullptr, ParseResult::kNoFrame, pending_->eoiMs + waitMs_);
  }
  if (!pending_ && open_ && nowMs > open_->endedMs + waitMs_ + kRetryMs) {
    EndTransaction(TransactionEnd::kUnanswered);
  }
}

void HeardPairer::Finish(int64_t nowMs, int64_t utcMinusSteadyMs) {
  Advance(nowMs, utcMinusSteadyMs);
  if (pending_) {
    EndAttempt(nullptr, ParseResult::kNoFrame, nowMs);
    EndTransaction(TransactionEnd::kStopped);
  }
  if (open_) EndTransaction(TransactionEnd::kUnanswered);
}

// A request repeated after its attempt failed is the same transaction's
// next attempt, up to the attempts a master makes.
void HeardPairer::TakeRequest(Heard request, ParseResult check) {
  if (pending_) EndAttempt(nullptr, ParseResult::kNoFrame, request.eoiMs);
  unanswered_.reset();
  const bool retry = open_ && open_->request == request.chars && open_->attempts < kMaxAttempts;
  if (open_ && !retry) EndTransaction(TransactionEnd::kUnanswered);
  if (!open_) {
    open_ = OpenTransaction{};
    open_->id = ++lastId_;
    open_->request = request.chars;
    open_->address = request.address;
    open_->command = request.command;
  }
  ++open_->attempts;
  SentRequest sent;
  sent.transactionId = open_->id;
  sent.writtenUtcMs = request.utcMs;
  sent.address = request.address;
  sent.command = request.command;
  sent.attempt = open_->attempts;
  sent.bytes = ByteValues(request.chars);
  sent.heard = true;
  sent.requestCheck = check;
  records_.OnSent(sent);
  pending_ = std::move(request);
}

void HeardPairer::TakeAnswer(Heard answer) {
  const FrameCheck check = CheckFrame(answer.chars.data(), static_cast<int>(answer.chars.size()));
  if (pending_ && pending_->address == answer.address) {
    const int64_t after = answer.eoiMs - pending_->eoiMs;
    if (after <= waitMs_ + kSlackMs) {
      ParseResult result = check.result;
      // A valid frame that does not fit the command answers another request.
      if (result == ParseResult::kOk && !AnswerInfoFits(pending_->command, answer.chars.size())) {
        result = ParseResult::kLateOrForeign;
      }
      EndAttempt(&answer, result, answer.eoiMs);
      return;
    }
    EndAttempt(nullptr, ParseResult::kNoFrame, pending_->eoiMs + waitMs_);
  }
  if (unanswered_ && unanswered_->address == answer.address) {
    const auto after = static_cast<int32_t>(std::min<int64_t>(answer.eoiMs - unanswered_->eoiMs, INT32_MAX));
    const uint8_t command = unanswered_->command;
    unanswered_.reset();  // one late answer per request
    Stray(StrayKind::kLateAnswer, answer, check.result, after, command);
    return;
  }
  Stray(StrayKind::kUnsolicited, answer, check.result);
}

void HeardPairer::EndAttempt(const Heard* answer, ParseResult result, int64_t endedMs) {
  AttemptRecord record;
  record.transactionId = open_ ? open_->id : 0;
  record.writtenUtcMs = pending_->utcMs;
  record.address = pending_->address;
  record.command = pending_->command;
  record.attempt = open_ ? open_->attempts : 1;
  record.request = pending_->chars;
  record.heard = true;
  record.result = result;
  if (answer != nullptr) {
    record.answer = answer->chars;
    record.answerMs = static_cast<int32_t>(std::clamp<int64_t>(answer->eoiMs - pending_->eoiMs, 0, INT32_MAX));
    const FrameCheck check = CheckFrame(answer->chars.data(), static_cast<int>(answer->chars.size()));
    record.returnCode = check.returnCode;
    if (check.hasVersion) {
      char text[5];
      record.protocolVersion = VersionText(check.version, text);
    }
  } else {
    unanswered_ = pending_;
  }
  pending_.reset();
  records_.OnAttempt(record);
  if (open_) {
    open_->last = result;
    open_->endedMs = endedMs;
  }
  if (result == ParseResult::kOk) {
    EndTransaction(TransactionEnd::kAnswered);
  } else if (open_ && open_->attempts >= kMaxAttempts) {
    EndTransaction(TransactionEnd::kUnanswered);
  }
}

void HeardPairer::EndTransaction(TransactionEnd end) {
  if (!open_) return;
  TransactionOutcome outcome;
  outcome.id = open_->id;
  outcome.address = open_->address;
  outcome.command = open_->command;
  outcome.end = end;
  outcome.attempts = open_->attempts;
  outcome.lastResult = open_->last;
  outcome.heard = true;
  open_.reset();
  records_.OnTransaction(outcome);
}

void HeardPairer::Stray(StrayKind kind, const Heard& frame, ParseResult check, int32_t afterMs,
                        uint8_t command) {
  HeardStray stray;
  stray.utcMs = frame.utcMs;
  stray.kind = kind;
  stray.bytes = frame.chars;
  stray.check = check;
  stray.address = frame.address;
  stray.command = command;
  stray.afterMs = afterMs;
  records_.OnStray(stray);
}

void HeardPairer::Noise(int bytes, int64_t utcMs) {
  HeardStray stray;
  stray.utcMs = utcMs;
  stray.kind = StrayKind::kNoise;
  stray.noiseBytes = bytes;
  records_.OnStray(stray);
}

}  // namespace zelvan
