#include "support/FakeView.h"

#include <chrono>

#include "util/GbkText.h"
#include "util/NumberFormat.h"

namespace zelvan::test {

int FakeLog::TextLength() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Cp936Length(text_);
}

void FakeLog::Insert(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ += text;
}

void FakeLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.clear();
}

std::string FakeLog::Text() {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

std::vector<std::string> FakeLog::Lines() {
  std::vector<std::string> lines;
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

Shown FakeView::State() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

void FakeView::Apply(const std::function<void(Shown&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(shown_);
}

void FakeView::ShowStatus(const std::string& text) {
  Apply([text](Shown& s) { s.status = text; });
}
void FakeView::ShowSentCount(uint32_t n) {
  Apply([n](Shown& s) { s.sent = std::to_string(n); });
}
void FakeView::ShowAnsweredCount(uint32_t n) {
  Apply([n](Shown& s) { s.answered = std::to_string(n); });
}
void FakeView::ShowFailureCount(uint32_t n) {
  Apply([n](Shown& s) { s.failures = std::to_string(n); });
}
void FakeView::ShowFailureRate(const std::string& text) {
  Apply([text](Shown& s) { s.rate = text; });
}
void FakeView::EnableSendButton() {
  Apply([](Shown& s) { ++s.sendEnabled; });
  if (onEnableSend) onEnableSend();
}
void FakeView::RefreshAlarmWindow(const DeviceRecords& records) {
  const int entry1 = records.alarms.entry[1];
  Apply([entry1](Shown& s) {
    ++s.alarmRefreshes;
    s.refreshes.push_back("alarm:" + std::to_string(entry1));
  });
}
void FakeView::RefreshDataWindow(const DeviceRecords& records) {
  const int temp = records.data.indoorTemp;
  Apply([temp](Shown& s) {
    ++s.dataRefreshes;
    s.refreshes.push_back("data:" + std::to_string(temp));
  });
}

namespace {
int MsUntil(LineClock::TimePoint deadline) {
  const auto left = deadline - LineClock::TimePoint::clock::now();
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}
}  // namespace

void FakeView::Clock::SleepUntil(TimePoint deadline, const std::stop_token&) {
  view_.Wait(MsUntil(deadline));
}

bool FakeView::Clock::WaitForFrame(Link& link, TimePoint deadline, const std::stop_token& stop) {
  view_.Wait(MsUntil(deadline));
  return LineClock::WaitForFrame(link, deadline, stop);
}

int FakeView::OpenPort(ConsoleCore& core) {
  core.SetAddress(static_cast<uint8_t>(ReadDialogInt(address) & 0xFF));
  return core.OpenPort(port, ReadDialogInt(baud)).Opened() ? 1 : 0;
}

void FakeView::Wait(int ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.waits.push_back(ms);
  }
  if (onWait) onWait(ms);
}

}  // namespace zelvan::test
