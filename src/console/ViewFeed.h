// What the console's view shows, derived from the records: the four
// totals (sent, answered, failures and failure rate, with a Fail line in
// the failure record at every change of the failure count), the status
// box, the send button, the sub-windows' refreshes and the line's loss.
// A clear of the statistics comes as a record like any other, so it lands
// wholly before or after an attempt's counts, never in between.
#pragma once

#include <mutex>

#include "console/ConsoleView.h"
#include "console/RecordKeeper.h"
#include "console/TrafficLog.h"
#include "transaction/AttemptSubscriber.h"
#include "console/CommStats.h"

namespace zelvan {

class ViewFeed final : public AttemptSubscriber {
 public:
  ViewFeed(ConsoleView& view, TrafficLog& log, const RecordKeeper& records);

  CommStats Snapshot() const;

  void OnSent(const SentRequest& sent) override;
  void OnAttempt(const AttemptRecord& record) override;
  void OnDecoded(const DecodedAnswer& answer) override;
  void OnPort(const PortEvent& event) override;
  void OnStatsCleared(int64_t utcMs) override;

 private:
  // After each attempt: the failure count and rate from the counts.
  void Tally();

  ConsoleView& view_;
  TrafficLog& log_;
  const RecordKeeper& records_;
  mutable std::mutex mutex_;  // the counts; never held across a view call
  CommStats stats_;
};

}  // namespace zelvan
