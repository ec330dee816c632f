/*
 * Adds the records of one line to a single MetricsSnapshot under the mutex, and Snapshot returns a
 * copy. Most records name their own unit, but decoded ones are filed under the address OnAttempt
 * last saw answer validly. An attempt must therefore arrive before the records decoded from it.
 */
#include "insight/metrics/LineMetrics.h"

#include <utility>

#include "util/GbkText.h"

namespace zelvan {

LineMetrics::LineMetrics(std::string line) { state_.line = std::move(line); }

CommandCounts& LineMetrics::Counts(uint8_t address, uint8_t command) {
  // Both lookups create a zeroed entry on first use, so a unit appears with its first request,
  // even if it never answers.
  return state_.units[address].commands[command];
}

void LineMetrics::OnSent(const SentRequest& sent) {
  std::lock_guard lock(mutex_);
  ++Counts(sent.address, sent.command).requests;
}

void LineMetrics::OnAttempt(const AttemptRecord& record) {
  std::lock_guard lock(mutex_);
  CommandCounts& counts = Counts(record.address, record.command);
  if (record.result != ParseResult::kOk) {
    ++counts.failures[static_cast<size_t>(record.result)];
    return;
  }
  ++counts.answers;
  answeredAddress_ = record.address;
  // An untimed answer still counts as an answer but stays out of the buckets, timedAnswers and the
  // sum, which keeps those three in step.
  if (record.answerMs < 0) return;
  // Bounds are inclusive: 25 ms lands in bucket 2, 26 ms in bucket 3, and anything over 5000 ms in
  // the extra bucket 10.
  size_t bucket = 0;
  while (bucket < kAnswerBucketsMs.size() && record.answerMs > kAnswerBucketsMs[bucket]) ++bucket;
  ++counts.timeBuckets[bucket];
  ++counts.timedAnswers;
  counts.timeSumMs += record.answerMs;
}

void LineMetrics::OnDecoded(const DecodedAnswer& answer) {
  std::lock_guard lock(mutex_);
  UnitMetrics& unit = state_.units[answeredAddress_];
  unit.lastAnswerUtcMs = answer.utcMs;
  for (size_t i = 0; i < kValueGauges.size(); ++i) {
    // Gauges this command doesn't set keep their last value and known bit.
    if (!GaugeSetBy(kValueGauges[i], answer.command)) continue;
    unit.values[i] = kValueGauges[i].read(answer.data);
    unit.known.set(i);
  }
  if (answer.command == kGetUnitStatus) {
    std::array<bool, 24> alarms{};
    // Entries are numbered from 1, so entry 1 goes to alarms[0].
    for (size_t entry = 1; entry <= alarms.size(); ++entry)
      alarms[entry - 1] = answer.alarms.entry[entry] != 0;
    unit.alarms = alarms;
  }
  if (answer.command == kGetMakerInfo) {
    const DeviceInfo& i = answer.info;
    unit.info = UnitInfoTexts{GbkToUtf8(UntilNul(i.collectorName)),
                              GbkToUtf8(UntilNul(i.softwareVersion)),
                              GbkToUtf8(UntilNul(i.manufacturerName))};
  }
}

void LineMetrics::OnDropped(const DroppedBytes& drop) {
  std::lock_guard lock(mutex_);
  ++Counts(drop.address, drop.command).drops;
}

void LineMetrics::OnTransaction(const TransactionOutcome& outcome) {
  std::lock_guard lock(mutex_);
  const auto end = static_cast<size_t>(outcome.end);
  if (end < kTransactionEnds) ++Counts(outcome.address, outcome.command).transactions[end];
}

void LineMetrics::OnPort(const PortEvent& event) {
  std::lock_guard lock(mutex_);
  switch (event.change) {
    case PortChange::kOpened:
      // Another port is another line: the figures of the one before go.
      if (event.portName != state_.line) {
        // Reopening the same port skips this, so its counters go on from where they stood.
        state_.units.clear();
        state_.portLosses = 0;
        state_.line = event.portName;
      }
      state_.port = MetricsPortState::kOpen;
      break;
    case PortChange::kBack: state_.port = MetricsPortState::kOpen; break;
    case PortChange::kClosed: state_.port = MetricsPortState::kClosed; break;
    case PortChange::kLost:
      state_.port = MetricsPortState::kLost;
      ++state_.portLosses;
      break;
    case PortChange::kReleased: break;  // still away, as far as a scraper cares
    case PortChange::kOpening:
    case PortChange::kOpenFailed:
    case PortChange::kGaveUp: break;  // as the port was before
  }
}

MetricsSnapshot LineMetrics::Snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

}  // namespace zelvan
