// Keeps the console's snapshot from the records: the four totals (sent,
// answered, failures and failure rate, with a Fail line in the failure
// record at every change of the failure count), the status box, the send
// button, the sub-windows' refreshes, the line's loss and return, and the
// three traffic logs' tails, which the traffic log writes. A clear of the
// statistics comes as a record like any other, so it lands wholly before
// or after an attempt's counts, never in between. One short lock; the view
// is told outside it.
#pragma once

#include <deque>
#include <mutex>

#include "console/CommStats.h"
#include "console/ConsoleSnapshot.h"
#include "console/ConsoleView.h"
#include "console/LogView.h"
#include "console/RecordKeeper.h"
#include "console/TrafficLog.h"
#include "transaction/AttemptSubscriber.h"
#include "util/UtcClock.h"

namespace zelvan {

class ConsoleSnapshotKeeper final : public AttemptSubscriber {
 public:
  // Entries a log keeps before its last emptying, for a view a few frames
  // behind; and in all, whatever the line does.
  static constexpr size_t kKeptBeforeRestart = 256;
  static constexpr size_t kKeptAtMost = 4096;

  ConsoleSnapshotKeeper(ConsoleView& view, const RecordKeeper& records, const UtcClock& clock);
  ConsoleSnapshotKeeper(const ConsoleSnapshotKeeper&) = delete;
  ConsoleSnapshotKeeper& operator=(const ConsoleSnapshotKeeper&) = delete;

  // The traffic log writing the tails; it hears each record before this.
  TrafficLog& Log() { return log_; }
  CommStats Stats() const;
  uint64_t Revision() const;
  // The snapshot, with each log's entries from `from` on (or from its
  // restart, for a log `from` is behind), and the sub-windows' records
  // only when refreshed after revision `since`. Any thread.
  ConsoleSnapshot Read(const LogMarks& from = {}, uint64_t since = 0) const;

  // The logs as the traffic log writes them (tests write them directly).
  LogView& SendLog() { return send_; }
  LogView& ReceiveLog() { return receive_; }
  LogView& FailRecord() { return fail_; }

  void OnSent(const SentRequest& sent) override;
  void OnAttempt(const AttemptRecord& record) override;
  void OnDecoded(const DecodedAnswer& answer) override;
  void OnPort(const PortEvent& event) override;
  void OnStatsCleared(int64_t utcMs) override;

 private:
  // One log's entries, kept under the keeper's lock.
  class Tail final : public LogView {
   public:
    Tail(ConsoleSnapshotKeeper& keeper, LogKind kind) : keeper_(keeper), kind_(kind) {}
    int TextLength() override;
    void Insert(const std::string& text) override { Add(LogEntry::Kind::kNote, text); }
    void Clear() override { Add(LogEntry::Kind::kClear, {}); }
    void AppendLine(const std::string& line) override { Add(LogEntry::Kind::kLine, line); }
    void AppendOwnLine(const std::string& line) override { Add(LogEntry::Kind::kOwnLine, line); }
    LogTail Read(uint64_t from) const;  // under the keeper's lock

   private:
    void Add(LogEntry::Kind kind, const std::string& text);
    void AddLocked(const LogEntry& entry);

    ConsoleSnapshotKeeper& keeper_;
    const LogKind kind_;
    std::deque<LogEntry> entries_;
    uint64_t first_ = 0, restart_ = 0, next_ = 0;
    int length_ = 0;  // since the restart, as an edit counts it
  };

  // Sets a figure to `value` at a new revision; under the lock.
  template <typename T>
  void SetLocked(Shown<T>& shown, T value) {
    shown.value = std::move(value);
    shown.revision = ++now_.revision;
  }
  // After each attempt: the failure count and rate from the counts.
  void Tally();
  void Tell() { view_.Changed(*this); }

  ConsoleView& view_;
  const RecordKeeper& records_;
  mutable std::mutex mutex_;  // the counts, the snapshot, the tails; never held across a call out
  CommStats stats_;
  ConsoleSnapshot now_;  // all but the logs
  Tail send_{*this, LogKind::kSend};
  Tail receive_{*this, LogKind::kReceive};
  Tail fail_{*this, LogKind::kFail};
  TrafficLog log_;
};

}  // namespace zelvan
