// The figures a Prometheus scrape shows for one line, derived from its
// record stream alone: per unit the decoded values, alarms and device texts;
// per unit and command the requests, answers, failures by result,
// transactions by end and answer times; the port's state and losses.
// Counters only grow: a clear of the console's statistics leaves them, as a
// scraper expects. Returns at once on the line worker; one short lock; a
// snapshot for the scrape's thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "insight/metrics/MetricsSnapshot.h"
#include "transaction/AttemptSubscriber.h"

namespace zelvan {

class LineMetrics final : public AttemptSubscriber {
 public:

  // `line` names the port until a record of its opening names it.
  explicit LineMetrics(std::string line);

  void OnAttempt(const AttemptRecord& record) override;
  void OnSent(const SentRequest& sent) override;
  void OnDecoded(const DecodedAnswer& answer) override;
  void OnDropped(const DroppedBytes& drop) override;
  void OnPort(const PortEvent& event) override;
  void OnTransaction(const TransactionOutcome& outcome) override;

  // Without broker figures: whoever serves the scrape adds them.
  MetricsSnapshot Snapshot() const;

 private:
  CommandCounts& Counts(uint8_t address, uint8_t command);  // under mutex_

  mutable std::mutex mutex_;
  MetricsSnapshot state_;
  // The address of the last valid answer: the decoded records that follow
  // it are that unit's.
  uint8_t answeredAddress_ = 0;
};

}  // namespace zelvan
