/*
 * Counts each attempt twice, under its command and in a total, and works out mean and percentile
 * only when a snapshot is asked for. One mutex covers both tallies, so the rows of a snapshot add
 * up to its total. Times come only from valid answers that are not late and carry a time of 0 or
 * more.
 */
#include "insight/stats/CommandStats.h"

#include <algorithm>
#include <limits>

#include "protocol/AnswerInfoLength.h"

namespace zelvan {

// kOk has no cause and is listed only to complete the switch; Count() returns before it asks about
// one.
FailureCause CauseOf(ParseResult result) {
  switch (result) {
    case ParseResult::kOk:
    case ParseResult::kNoFrame: return FailureCause::kNoAnswer;
    case ParseResult::kIncomplete: return FailureCause::kIncomplete;
    case ParseResult::kLateOrForeign: return FailureCause::kLateOrForeign;
    case ParseResult::kLineNeverQuiet: return FailureCause::kLineNeverQuiet;
    case ParseResult::kBadChecksum: return FailureCause::kChecksum;
    case ParseResult::kTooShort:
    case ParseResult::kBadLength: return FailureCause::kMalformed;
    case ParseResult::kBadVersion:
    case ParseResult::kBadDeviceType: return FailureCause::kMismatch;
    case ParseResult::kBadReturnCode: return FailureCause::kReturnCode;
  }
  return FailureCause::kNoAnswer;
}

uint32_t CommandFigures::ReturnCodeFailures() const {
  uint32_t sum = 0;
  for (const auto& [code, count] : returnCodes) sum += count;
  return sum;
}

// Counters, and answer times as a 1 ms histogram: bounded memory however
// long the session, and exact percentiles for whole-millisecond times. It
// grows to the longest time seen: a unit answering in 40 ms needs 41 slots,
// not the 16k the bound allows.
struct CommandStats::Tally {
  // Its `returnCodes` and `answerTime` stay empty here; Figures() fills them in the copy it hands
  // out.
  CommandFigures counts;
  std::map<uint8_t, uint32_t> returnCodes;
  std::vector<uint32_t> histogram;  // up to kHistogramMs + 1 slots, the last the overflow
  uint32_t timeCount = 0;
  int64_t timeSum = 0;
  // Starts at the largest value so that the first time replaces it; with no times, Figures()
  // leaves it out.
  int32_t minMs = std::numeric_limits<int32_t>::max();
  int32_t maxMs = 0;
};

CommandStats::CommandStats() : total_(std::make_unique<Tally>()) {}
CommandStats::~CommandStats() = default;

void CommandStats::OnAttempt(const AttemptRecord& record) {
  const bool late = record.result == ParseResult::kOk &&
                    !AnswerInfoFits(record.command, record.answer.size());
  std::lock_guard lock(mutex_);
  Count(commands_[record.command], record, late);
  Count(*total_, record, late);
}

void CommandStats::OnDropped(const DroppedBytes& drop) {
  std::lock_guard lock(mutex_);
  // A drop can create the row of a command that has no attempt yet.
  ++commands_[drop.command].counts.drops;
  ++total_->counts.drops;
}

void CommandStats::Count(Tally& tally, const AttemptRecord& record, bool late) {
  CommandFigures& c = tally.counts;
  // Retries raise the attempts but not the transactions.
  if (record.attempt == 1) ++c.transactions;
  ++c.attempts;
  if (record.result == ParseResult::kOk) {
    ++c.answered;
    if (late) {
      ++c.lateAnswers;
    } else if (record.answerMs >= 0) {
      // 40 ms goes to slot 40 and makes 41 slots. 20000 ms goes to slot 16384, while the sum and
      // maximum keep the full 20000.
      const auto slot = static_cast<size_t>(std::min(record.answerMs, kHistogramMs));
      if (tally.histogram.size() <= slot) tally.histogram.resize(slot + 1, 0);
      ++tally.histogram[slot];
      ++tally.timeCount;
      tally.timeSum += record.answerMs;
      tally.minMs = std::min(tally.minMs, record.answerMs);
      tally.maxMs = std::max(tally.maxMs, record.answerMs);
    }
    return;
  }
  // Each failure raises exactly one counter, so the answered attempts and the causes together
  // equal all attempts.
  switch (CauseOf(record.result)) {
    case FailureCause::kNoAnswer: ++c.noAnswer; break;
    case FailureCause::kChecksum: ++c.checksum; break;
    case FailureCause::kMalformed: ++c.malformed; break;
    case FailureCause::kMismatch: ++c.mismatch; break;
    case FailureCause::kIncomplete: ++c.incomplete; break;
    case FailureCause::kLateOrForeign: ++c.lateOrForeign; break;
    case FailureCause::kLineNeverQuiet: ++c.lineNeverQuiet; break;
    case FailureCause::kReturnCode: ++tally.returnCodes[record.returnCode]; break;
  }
}

CommandFigures CommandStats::Figures(const Tally& tally, uint8_t command) {
  CommandFigures f = tally.counts;
  f.command = command;
  f.returnCodes.assign(tally.returnCodes.begin(), tally.returnCodes.end());
  AnswerTimeFigures& t = f.answerTime;
  t.count = tally.timeCount;
  if (t.count == 0) return f;
  t.minMs = tally.minMs;
  t.maxMs = tally.maxMs;
  t.meanMs = static_cast<double>(tally.timeSum) / t.count;
  // Integer arithmetic rounds up: 20 times give 1999 / 100 = 19, and a single time gives rank 1.
  // The cast keeps the product from overflowing 32 bits.
  const uint64_t rank = (static_cast<uint64_t>(t.count) * 95 + 99) / 100;  // ceil(0.95 n)
  uint64_t seen = 0;
  t.p95Ms = t.maxMs;  // a rank in the overflow slot
  // The overflow slot is left out because its times are not exact; a rank that falls there keeps
  // the maximum set above.
  const auto slots = static_cast<int32_t>(std::min<size_t>(tally.histogram.size(), kHistogramMs));
  for (int32_t ms = 0; ms < slots; ++ms) {
    // With nineteen times of 10 ms and one of 50 ms the rank is 19, reached at slot 10, so the
    // result is 10 ms.
    seen += tally.histogram[static_cast<size_t>(ms)];
    if (seen >= rank) {
      t.p95Ms = ms;
      break;
    }
  }
  return f;
}

// The lock is held until all figures are worked out, so attempts wait meanwhile and none is
// counted in a command but not in the total.
CommandStatsSnapshot CommandStats::Snapshot() const {
  CommandStatsSnapshot s;
  std::lock_guard lock(mutex_);
  s.commands.reserve(commands_.size());
  for (const auto& [command, tally] : commands_) s.commands.push_back(Figures(tally, command));
  s.total = Figures(*total_, 0);
  return s;
}

void CommandStats::Clear() {
  std::lock_guard lock(mutex_);
  commands_.clear();
  // Replaced by a new tally, not just released, because OnAttempt() and Snapshot() use the pointer
  // without a check.
  total_ = std::make_unique<Tally>();
}

}  // namespace zelvan
