/*
 * Plays the console window for tests by turning what the core reports into plain text, counts and
 * lists that a test can read back. Changed takes a snapshot and shows what is newer than the
 * revision it saw last, while Logged passes log entries to one of three FakeLogs, which also feed
 * one shared list of lines. The core's waits come in through Clock and end in Wait, where a hook
 * lets the test act as the device. The view's mutex guards the shown state and the events, and
 * hooks run after it is released, so they may call State() or Events().
 */
#include "support/FakeView.h"

#include <chrono>
#include <utility>

#include "console/ConsoleSnapshotKeeper.h"
#include "util/GbkText.h"
#include "util/NumberFormat.h"

namespace zelvan::test {

int FakeLog::TextLength() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Cp936Length(text_);
}

// Keeps the text twice, joined in text_ and as its own item in inserts_, then splits it for the
// shared list. With the name "send ", inserting "A\r\n\r\nB" adds "send A" and "send B"; the empty
// piece between is dropped. A line inserted in two calls becomes two pieces.
void FakeLog::Insert(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ += text;
  inserts_.push_back(text);
  if (ordered_ == nullptr) return;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) ordered_->push_back(name_ + text.substr(start, end - start));
    // After the last piece end is the text's size, so this passes the size and ends the loop.
    start = end + 2;
  }
}

std::vector<std::string> FakeLog::Inserts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inserts_;
}

void FakeLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.clear();
}

std::string FakeLog::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

std::vector<std::string> FakeLog::Lines() const {
  std::vector<std::string> lines;
  // Text() takes the lock and returns a copy. Holding mutex_ here as well would deadlock, since it
  // is not recursive.
  const std::string text = Text();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

Shown FakeView::State() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

// Each part set since the last change is shown, as the window would draw
// it, and told as an event ("Sent:3"); the hooks run outside the lock.
void FakeView::Changed(const ConsoleSnapshotKeeper& snapshot) {
  const ConsoleSnapshot now = snapshot.Read(LogMarks{UINT64_MAX, UINT64_MAX, UINT64_MAX}, seen_);
  // The old revision is kept because seen_ moves on before the refresh hooks are chosen below.
  const uint64_t before = seen_;
  std::vector<std::string> events;
  const auto set = [&](const auto& part, std::string& shown, const std::string& text, const char* name) {
    // With before at 7, a part at revision 7 was already shown and one at 8 is new, even if its
    // text is the same.
    if (part.revision <= before) return;
    shown = text;
    events.push_back(name + (":" + text));
  };
  // The difference counts the enables since the last call: 5 now against 3 before gives 2, so
  // sendEnabled grows by 2 and onEnableSend runs twice.
  const int enables = static_cast<int>(now.sendEnables - std::exchange(enables_, now.sendEnables));
  {
    // One lock covers the whole change, so State() cannot return half of it.
    std::lock_guard<std::mutex> lock(mutex_);
    set(now.status, shown_.status, now.status.value, "Status");
    if (now.status.revision > before) shown_.statuses.push_back(now.status.value);
    set(now.sent, shown_.sent, std::to_string(now.sent.value), "Sent");
    set(now.answered, shown_.answered, std::to_string(now.answered.value), "Answered");
    set(now.failures, shown_.failures, std::to_string(now.failures.value), "Failures");
    set(now.rate, shown_.rate, now.rate.value, "Rate");
    shown_.sendEnabled += enables;
    if (now.alarmRecords.revision > before) {
      ++shown_.alarmRefreshes;
      shown_.refreshes.push_back("alarm:" + std::to_string(now.alarmRecords.value.alarms.entry[1]));
    }
    if (now.dataRecords.revision > before) {
      ++shown_.dataRefreshes;
      shown_.refreshes.push_back("data:" + std::to_string(now.dataRecords.value.data.indoorTemp));
    }
    events_.insert(events_.end(), events.begin(), events.end());
  }
  // Set before the hooks, so a Changed entered from a hook compares with this snapshot and not the
  // older one.
  seen_ = now.revision;
  linkLost_ += static_cast<int>(now.losses - std::exchange(losses_, now.losses));
  for (const std::string& event : events) {
    if (onShown) onShown(event);
  }
  for (int i = 0; i < enables; ++i) {
    if (onEnableSend) onEnableSend();
  }
  if (now.alarmRecords.revision > before && onAlarmRefresh) onAlarmRefresh(now.alarmRecords.value);
  if (now.dataRecords.revision > before && onDataRefresh) onDataRefresh(now.dataRecords.value);
}

std::vector<std::string> FakeView::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

void FakeView::Logged(LogKind log, const LogEntry& entry) {
  switch (log) {
    case LogKind::kSend: send.Apply(entry); return;
    case LogKind::kReceive: receive.Apply(entry); return;
    case LogKind::kFail: fail.Apply(entry); return;
  }
}

std::vector<std::string> FakeView::Ordered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ordered_;
}

namespace {
// Rounds up, so 1.2 ms left gives 2. A deadline already past gives zero or a negative number,
// which is recorded as it is.
int MsUntil(LineClock::TimePoint deadline) {
  const auto left = deadline - LineClock::TimePoint::clock::now();
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}
}  // namespace

void FakeView::Clock::SleepUntil(TimePoint deadline, const std::stop_token&) {
  view_.Wait(MsUntil(deadline));
}

bool FakeView::Clock::WaitForFrame(Link& link, TimePoint deadline, const std::stop_token& stop) {
  // The hook goes first, so bytes the test puts on the link are there when the base class looks
  // for a frame.
  view_.Wait(MsUntil(deadline));
  return LineClock::WaitForFrame(link, deadline, stop);
}

int FakeView::OpenPort(ConsoleCore& core) {
  // Only the low byte is kept, so 257 becomes 1. The address is set before the port opens.
  core.SetAddress(static_cast<uint8_t>(ReadDialogInt(address) & 0xFF));
  return core.OpenPort(port, ReadDialogInt(baud)).Opened() ? 1 : 0;
}

// The wait is recorded before the hook runs, so a hook that calls State() finds its own wait in
// the list.
void FakeView::Wait(int ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.waits.push_back(ms);
  }
  if (onWait) onWait(ms);
}

}  // namespace zelvan::test
