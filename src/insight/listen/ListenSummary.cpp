/*
 * Folds heard records into running counters under one mutex; Snapshot works out the means, periods
 * and silent addresses from them. A request enters through OnSent, its attempts through OnAttempt
 * and its end through OnTransaction. A write is listed when sent and marked answered only at that
 * end, matched by the transaction id in writeOf_.
 */
#include "insight/listen/ListenSummary.h"

#include <algorithm>
#include <cstdio>

#include "protocol/CommandSet.h"

namespace zelvan {

namespace {

// The INFO of a request as the send log shows it: after SOI, VER, ADR,
// CID1, CID2 and LENGTH's two bytes, before CHKSUM's two and EOI.
std::vector<uint8_t> InfoOf(const std::vector<uint8_t>& bytes) {
  constexpr size_t kHead = 7;
  constexpr size_t kTail = 3;
  // With 10 bytes or fewer there is no INFO, and the two iterators below would meet or cross. A
  // 13-byte frame gives bytes 7 to 9.
  if (bytes.size() <= kHead + kTail) return {};
  return {bytes.begin() + kHead, bytes.end() - kTail};
}

const char* ParameterName(uint8_t type) {
  switch (type) {
    case kTypeTempSetpoint: return "temp-setpoint";
    case kTypeTempDeviation: return "temp-deviation";
    case kTypeHumiditySetpoint: return "humidity-setpoint";
    case kTypeHumidityDeviation: return "humidity-deviation";
    default: return nullptr;
  }
}

bool IsWrite(uint8_t command) {
  return command == kSetParameter || command == kSetClock || command == kRemoteOnOff;
}

}  // namespace

std::string ListenSummary::WriteValues(uint8_t command, const std::vector<uint8_t>& info) {
  char text[96];
  if (command == kRemoteOnOff && info.size() == 1) {
    const char* state = info[0] == kSwitchOn ? "on" : info[0] == kSwitchOff ? "off" : nullptr;
    if (state != nullptr) return std::string("power=") + state;
    std::snprintf(text, sizeof text, "power=0x%02X", info[0]);
    return text;
  }
  if (command == kSetParameter && info.size() == 3) {
    // High byte first, then read as signed: 0xFF 0xCE is 65486, which becomes -50 and prints as
    // "-5.0".
    const auto tenths = static_cast<int16_t>(info[1] << 8 | info[2]);
    // The sign is printed apart, since -5 / 10 is 0 in integers and "-0.5" would lose its minus.
    const int magnitude = tenths < 0 ? -tenths : tenths;
    const char* name = ParameterName(info[0]);
    if (name != nullptr) {
      std::snprintf(text, sizeof text, "%s=%s%d.%d", name, tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
    } else {
      // The scale of an unlisted type isn't known here, so the raw number is shown without a
      // decimal point.
      std::snprintf(text, sizeof text, "type 0x%02X=%d", info[0], static_cast<int>(tenths));
    }
    return text;
  }
  if (command == kSetClock && info.size() == 7) {
    std::snprintf(text, sizeof text, "clock=%04d-%02d-%02d %02d:%02d:%02d", info[0] << 8 | info[1], info[2],
                  info[3], info[4], info[5], info[6]);
    return text;
  }
  // Other commands, and known ones with an unexpected INFO length, end here as raw hex: bytes 01
  // 02 give "info=0102".
  std::string hex = "info=";
  for (const uint8_t b : info) {
    std::snprintf(text, sizeof text, "%02X", b);
    hex += text;
  }
  return hex;
}

void ListenSummary::OnSent(const SentRequest& sent) {
  if (!sent.heard) return;
  std::lock_guard lock(mutex_);
  ++totals_.requests;
  if (sent.requestCheck == ParseResult::kBadChecksum) ++totals_.badChecksumRequests;
  if (lastRequestUtcMs_) {
    // Retries count as requests for the gap too, because this runs before they return below.
    gapSumMs_ += static_cast<double>(sent.writtenUtcMs - *lastRequestUtcMs_);
    ++gaps_;
  }
  lastRequestUtcMs_ = sent.writtenUtcMs;
  ++addresses_[sent.address].requests;
  PerCommand& c = commands_[sent.command];
  c.figures.command = sent.command;
  // A retry stops here, so it doesn't shorten the command's period, close the cycle early or list
  // the same write twice.
  if (sent.attempt > 1) {
    ++totals_.retries;
    ++c.figures.retries;
    return;
  }
  if (c.figures.requests == 0) c.firstUtcMs = sent.writtenUtcMs;
  c.lastUtcMs = sent.writtenUtcMs;
  ++c.figures.requests;
  const std::pair<uint8_t, uint8_t> step{sent.address, sent.command};
  if (!cycleClosed_) {
    // Any step already in the list closes the cycle, not just the first: A, B, C, B leaves A, B,
    // C.
    if (std::find(cycle_.begin(), cycle_.end(), step) != cycle_.end()) {
      cycleClosed_ = true;
    } else {
      cycle_.push_back(step);
    }
  }
  if (!IsWrite(sent.command)) return;
  HeardWrite write;
  write.utcMs = sent.writtenUtcMs;
  write.address = sent.address;
  write.command = sent.command;
  write.values = WriteValues(sent.command, InfoOf(sent.bytes));
  writes_.push_back(std::move(write));
  if (writes_.size() > kMaxWrites) writes_.pop_front();
  writeOf_ = sent.transactionId;
}

void ListenSummary::OnAttempt(const AttemptRecord& record) {
  if (!record.heard) return;
  std::lock_guard lock(mutex_);
  // An attempt without answer bytes adds nothing here; OnTransaction counts the unanswered
  // request.
  if (record.answer.empty()) return;
  ++totals_.answers;
  if (record.result == ParseResult::kBadChecksum) ++totals_.badChecksumAnswers;
  // A failed answer counts as an answer but not as valid, so its address can still be listed as
  // silent.
  if (record.result != ParseResult::kOk) return;
  ++totals_.validAnswers;
  ++addresses_[record.address].valid;
  if (record.answerMs >= 0) {
    // The first timed answer sets the minimum outright; compared with the initial 0, it would stay
    // 0 for good.
    totals_.answerMinMs = answerCount_ == 0 ? record.answerMs : std::min(totals_.answerMinMs, record.answerMs);
    totals_.answerMaxMs = std::max(totals_.answerMaxMs, record.answerMs);
    answerSumMs_ += static_cast<uint64_t>(record.answerMs);
    ++answerCount_;
  }
}

void ListenSummary::OnTransaction(const TransactionOutcome& outcome) {
  if (!outcome.heard) return;
  std::lock_guard lock(mutex_);
  ++totals_.transactions;
  HeardCommandFigures& c = commands_[outcome.command].figures;
  c.command = outcome.command;
  switch (outcome.end) {
    case TransactionEnd::kAnswered:
      ++totals_.answered;
      ++c.answered;
      break;
    case TransactionEnd::kStopped: ++totals_.stopped; break;
    default:
      ++totals_.unanswered;
      ++c.unanswered;
      break;
  }
  // writeOf_ belongs to the newest write, so the entry to mark is the last one.
  if (writeOf_ && *writeOf_ == outcome.id && !writes_.empty()) {
    writes_.back().answered = outcome.Answered();
    writeOf_.reset();
  }
}

void ListenSummary::OnStray(const HeardStray& stray) {
  std::lock_guard lock(mutex_);
  switch (stray.kind) {
    // A negative count is raised to 0 first, as the unsigned cast would turn it into a huge
    // number.
    case StrayKind::kNoise: totals_.noiseBytes += static_cast<uint64_t>(std::max(stray.noiseBytes, 0)); return;
    case StrayKind::kUnreadable: ++totals_.unreadableFrames; return;
    case StrayKind::kLateAnswer: ++totals_.lateAnswers; break;
    case StrayKind::kUnsolicited: ++totals_.unsolicited; break;
  }
  if (stray.check == ParseResult::kBadChecksum) ++totals_.badChecksumAnswers;
}

void ListenSummary::OnStatsCleared(int64_t) {
  std::lock_guard lock(mutex_);
  totals_ = {};
  commands_.clear();
  addresses_.clear();
  cycle_.clear();
  cycleClosed_ = false;
  // Otherwise the first request after a clear would add a gap reaching back before it.
  lastRequestUtcMs_.reset();
  gapSumMs_ = 0.0;
  gaps_ = 0;
  answerSumMs_ = 0;
  answerCount_ = 0;
  writes_.clear();
  writeOf_.reset();
}

ListenSummarySnapshot ListenSummary::Snapshot() const {
  std::lock_guard lock(mutex_);
  ListenSummarySnapshot s = totals_;
  s.cycle = cycle_;
  s.meanGapMs = gaps_ > 0 ? gapSumMs_ / gaps_ : 0.0;
  s.answerMeanMs = answerCount_ > 0 ? static_cast<double>(answerSumMs_) / answerCount_ : 0.0;
  for (const auto& [code, c] : commands_) {
    HeardCommandFigures f = c.figures;
    // n first attempts span n - 1 periods: 5 of them over 8000 ms give 2000 ms.
    if (f.requests > 1) f.periodMs = static_cast<double>(c.lastUtcMs - c.firstUtcMs) / (f.requests - 1);
    s.commands.push_back(f);
  }
  for (const auto& [address, a] : addresses_) {
    if (a.requests > 0 && a.valid == 0) s.silentAddresses.push_back(address);
  }
  s.writes.assign(writes_.begin(), writes_.end());
  return s;
}

}  // namespace zelvan
