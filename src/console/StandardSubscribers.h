// The console's standard subscribers, wired to its record stream in one
// place for the window and the command line alike, in the order they hear
// each record: the records' keeper (an answer is decoded before anyone
// hears of it), the traffic log, the snapshot's keeper (totals, status,
// Fail lines, refreshes, the logs' tails), then what is learnt beyond the totals: per-command
// statistics, trends, alarm history, the recording and what a listener
// learns of another master. Each keeps its
// state from the moment the console exists, whether or not anyone looks.
// A run that publishes to a broker (--mqtt) adds its publisher, last.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "console/ConsoleView.h"
#include "console/Publishing.h"
#include "console/RecordKeeper.h"
#include "console/ConsoleSnapshotKeeper.h"
#include "console/TrafficLog.h"
#include "insight/alarms/AlarmHistory.h"
#include "insight/listen/ListenSummary.h"
#include "insight/record/Recorder.h"
#include "insight/stats/CommandStats.h"
#include "insight/trend/TrendStore.h"
#include "transaction/RecordStream.h"
#include "util/UtcClock.h"

namespace zelvan {

class StandardSubscribers {
 public:
  StandardSubscribers(RecordStream& stream, ConsoleView& view, const UtcClock& clock);
  // Leaves the stream; ends a recording; stops a publisher (its bounded
  // moment to send what waits).
  ~StandardSubscribers();
  StandardSubscribers(const StandardSubscribers&) = delete;
  StandardSubscribers& operator=(const StandardSubscribers&) = delete;

  RecordKeeper& Records() { return records_; }
  const RecordKeeper& Records() const { return records_; }
  TrafficLog& Log() { return snapshot_.Log(); }
  ConsoleSnapshotKeeper& Snapshot() { return snapshot_; }
  const ConsoleSnapshotKeeper& Snapshot() const { return snapshot_; }
  CommandStats& Stats() { return stats_; }
  TrendStore& Trends() { return trends_; }
  AlarmHistory& Alarms() { return alarms_; }
  Recorder& Recording() { return recorder_; }
  ListenSummary& Heard() { return heard_; }

  // The broker's publisher hears every record from now on; one at a time.
  void AttachPublisher(std::unique_ptr<Publishing> publisher);
  // Takes the publisher off the stream and hands it back, still running,
  // for its caller to stop and read; nullptr when there is none.
  std::unique_ptr<Publishing> DetachPublisher();
  // nullptr when the run does not publish.
  const Publishing* Publisher() const { return publisher_.get(); }
  Publishing* Publisher() { return publisher_.get(); }
  // The publisher's status from any thread (a scrape's); nullopt when the
  // run does not publish.
  std::optional<MqttStatus> PublisherStatus() const;

 private:
  RecordStream& stream_;
  RecordKeeper records_;
  ConsoleSnapshotKeeper snapshot_;
  CommandStats stats_;
  TrendStore trends_;
  AlarmHistory alarms_;
  Recorder recorder_;
  ListenSummary heard_;
  // Held while the publisher is attached, detached or asked for its status
  // from another thread.
  mutable std::mutex publisherMutex_;
  std::unique_ptr<Publishing> publisher_;
};

}  // namespace zelvan
