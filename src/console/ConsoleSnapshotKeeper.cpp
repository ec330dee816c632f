/*
 * Keeps one snapshot of the console's figures and logs, guarded by one mutex that the three log
 * tails share. The stream's callbacks change it under that lock, stamping a growing revision, and
 * call Tell() after releasing it. Finished attempts then pass through Tally(), which derives
 * failures and rate from the sent and answered counts. Views fetch the result with Read(), passing
 * their log marks and the last revision they have.
 */
#include "console/ConsoleSnapshotKeeper.h"

#include <algorithm>
#include <string>

#include "util/GbkText.h"
#include "util/NumberFormat.h"

namespace zelvan {

namespace {

// What `text` adds to an edit's length: GBK bytes, and a lone CR or LF
// counted as the CR LF the edit makes of it.
int LengthOf(const std::string& text) {
  int loneEnds = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Steps over the LF so that a pair is not counted as a lone end: in "a\r\r\n" the first CR
      // counts, the CR LF after it does not.
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      ++loneEnds;
    }
  }
  return Cp936Length(text) + loneEnds;
}

}  // namespace

ConsoleSnapshotKeeper::ConsoleSnapshotKeeper(ConsoleView& view, const RecordKeeper& records,
                                             const UtcClock& clock)
    : view_(view), records_(records), log_(send_, receive_, fail_, clock) {}

int ConsoleSnapshotKeeper::Tail::TextLength() {
  std::lock_guard lock(keeper_.mutex_);
  return length_;
}

// The number is given under the lock, so the view is handed the same one as the kept copy; the
// view is called after the lock is released.
void ConsoleSnapshotKeeper::Tail::Add(LogEntry::Kind kind, const std::string& text) {
  LogEntry entry{0, kind, text};
  {
    std::lock_guard lock(keeper_.mutex_);
    entry.seq = next_;
    AddLocked(entry);
  }
  keeper_.view_.Logged(kind_, entry);
  keeper_.Tell();
}

// The caller holds the mutex and has set `entry.seq` to `next_`.
void ConsoleSnapshotKeeper::Tail::AddLocked(const LogEntry& entry) {
  ++next_;
  ++keeper_.now_.revision;
  entries_.push_back(entry);
  if (entry.kind == LogEntry::Kind::kClear) {
    length_ = 0;
    // The clear itself is where a restarting view begins; on an emptied edit it changes nothing.
    restart_ = entry.seq;
  } else {
    const bool newLine = entry.kind == LogEntry::Kind::kOwnLine && length_ != 0;
    length_ += LengthOf(entry.text) + (newLine ? 2 : 0);
    // A note can take the length past the limit without emptying the log; the next line then does.
    // `next_` has already moved on, so the restart falls after the line that filled the log.
    if (entry.kind != LogEntry::Kind::kNote && length_ >= kLogLimit) {
      length_ = 0;
      restart_ = next_;
    }
  }
  // What lies before the restart serves only a view a little behind.
  while (!entries_.empty() &&
         (entries_.size() > kKeptAtMost ||
          (entries_.front().seq < restart_ && restart_ - entries_.front().seq > kKeptBeforeRestart))) {
    entries_.pop_front();
  }
  first_ = entries_.empty() ? next_ : entries_.front().seq;
  // When the cap has dropped entries past the restart, the restart moves up to the oldest one
  // kept: 40 becomes 52 if `first_` is 52.
  restart_ = std::max(restart_, first_);
}

// The caller holds the mutex.
LogTail ConsoleSnapshotKeeper::Tail::Read(uint64_t from) const {
  LogTail tail;
  tail.first = first_;
  tail.restart = restart_;
  tail.next = next_;
  // With first 10, restart 30 and next 35, a mark of 12 gets 12 to 34, a mark of 5 gets 30 to 34,
  // and 35 gets nothing.
  const uint64_t start = from >= first_ ? from : restart_;
  for (const LogEntry& entry : entries_) {
    if (entry.seq >= start) tail.entries.push_back(entry);
  }
  return tail;
}

CommStats ConsoleSnapshotKeeper::Stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

uint64_t ConsoleSnapshotKeeper::Revision() const {
  std::lock_guard lock(mutex_);
  return now_.revision;
}

ConsoleSnapshot ConsoleSnapshotKeeper::Read(const LogMarks& from, uint64_t since) const {
  std::lock_guard lock(mutex_);
  ConsoleSnapshot snapshot;
  snapshot.revision = now_.revision;
  snapshot.status = now_.status;
  snapshot.sent = now_.sent;
  snapshot.answered = now_.answered;
  snapshot.failures = now_.failures;
  snapshot.rate = now_.rate;
  snapshot.sendEnables = now_.sendEnables;
  snapshot.losses = now_.losses;
  snapshot.backs = now_.backs;
  snapshot.alarmRecords.revision = now_.alarmRecords.revision;
  snapshot.dataRecords.revision = now_.dataRecords.revision;
  // The records are copied just for a reader that lacks them. Otherwise the value stays a default
  // one beside its true revision, so a reader must compare revisions before using it.
  if (now_.alarmRecords.revision > since) snapshot.alarmRecords.value = now_.alarmRecords.value;
  if (now_.dataRecords.revision > since) snapshot.dataRecords.value = now_.dataRecords.value;
  snapshot.send = send_.Read(from.send);
  snapshot.receive = receive_.Read(from.receive);
  snapshot.fail = fail_.Read(from.fail);
  return snapshot;
}

void ConsoleSnapshotKeeper::OnSent(const SentRequest&) {
  {
    std::lock_guard lock(mutex_);
    SetLocked(now_.sent, ++stats_.sentCount);
  }
  Tell();
}

void ConsoleSnapshotKeeper::OnAttempt(const AttemptRecord& record) {
  const ParseResult r = record.result;
  {
    std::lock_guard lock(mutex_);
    // Any other result leaves the status as it was.
    if (r == ParseResult::kOk) {
      SetLocked(now_.answered, ++stats_.answeredCount);
      SetLocked(now_.status, std::string("OK"));
    } else if (r == ParseResult::kNoFrame || r == ParseResult::kIncomplete ||
               r == ParseResult::kLineNeverQuiet) {
      SetLocked(now_.status, std::string("FALSE"));
    }
    // A heard attempt is no press of ours: the button stays as it is.
    if (!record.heard) {
      ++now_.sendEnables;
      ++now_.revision;
    }
  }
  Tell();
  Tally();
}

// Runs after each attempt, once its answer has been counted. With 8 sent and 7 answered, failures
// are 1 and the rate is 12.5.
void ConsoleSnapshotKeeper::Tally() {
  uint32_t failures = 0;
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    // An answer counted after a clear must not exceed the frames sent;
    // its box showed the answer counted after the clear, what stands is
    // the clamped count.
    if (stats_.sentCount < stats_.answeredCount) {
      // Without this the unsigned subtraction below would wrap: 0 sent and 1 answered would give a
      // huge failure count.
      stats_.answeredCount = stats_.sentCount;
      SetLocked(now_.answered, stats_.answeredCount);
    }
    const uint32_t before = stats_.failureCount;
    stats_.failureCount = stats_.sentCount - stats_.answeredCount;
    // Cleared between send and parse, nothing has been sent: no rate to
    // divide out, so 0.
    const float ratio = stats_.sentCount == 0
        ? 0.0f
        : static_cast<float>(static_cast<double>(stats_.failureCount) /
                             static_cast<double>(stats_.sentCount));
    stats_.failureRate = static_cast<float>(static_cast<double>(ratio) * 100.0);
    failures = stats_.failureCount;
    changed = failures != before;
    SetLocked(now_.failures, failures);
    std::string rate;
    FormatFixed(stats_.failureRate, rate, 2);
    SetLocked(now_.rate, std::move(rate));
  }
  Tell();
  // Logged outside the lock, because the log's tails take the same mutex. An unchanged count
  // writes nothing.
  if (changed) log_.LogFail(static_cast<int32_t>(failures));
}

void ConsoleSnapshotKeeper::OnStatsCleared(int64_t) {
  {
    std::lock_guard lock(mutex_);
    // The status, the logs and the send enables outlast a clear.
    stats_ = CommStats{};
    SetLocked(now_.sent, 0u);
    SetLocked(now_.answered, 0u);
    SetLocked(now_.failures, 0u);
    std::string rate;
    FormatFixed(0.0f, rate, 2);
    SetLocked(now_.rate, std::move(rate));
  }
  Tell();
}

void ConsoleSnapshotKeeper::OnDecoded(const DecodedAnswer& answer) {
  if (!answer.refresh.alarmWindow && !answer.refresh.dataWindow) return;
  // Copied before the lock is taken, so readers of the snapshot do not wait for it.
  const DeviceRecords records = records_.Snapshot();
  {
    std::lock_guard lock(mutex_);
    if (answer.refresh.alarmWindow) SetLocked(now_.alarmRecords, records);
    if (answer.refresh.dataWindow) SetLocked(now_.dataRecords, records);
  }
  Tell();
}

void ConsoleSnapshotKeeper::OnPort(const PortEvent& event) {
  if (event.change != PortChange::kLost && event.change != PortChange::kBack) return;
  {
    std::lock_guard lock(mutex_);
    // Counts rather than flags, so a view that draws late still sees how many losses and returns
    // it missed.
    ++(event.change == PortChange::kLost ? now_.losses : now_.backs);
    // These counters carry no revision of their own, so the overall one is advanced by hand.
    ++now_.revision;
  }
  Tell();
}

}  // namespace zelvan
