/*
 * Records what the core shows so that tests can read it back, with the shown state, the queue and
 * its counters behind one mutex. Once CarryOverToOwner has named an owning thread, a change from
 * another thread is queued, the core is woken, and the caller blocks until the owner runs the
 * queue in ServePending. Before that, and on the owner itself, changes apply at once. Each log has
 * its own lock and bypasses the queue.
 */
#include "link/FakeView.h"

#include <chrono>

#include "transaction/ConsoleCore.h"
#include "util/GbkText.h"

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
    // Skips the CR LF. After a last piece without one this lands past the end, which also stops
    // the loop.
    start = end + 2;
  }
  return lines;
}

void FakeView::CarryOverToOwner(ConsoleCore& core) {
  std::lock_guard<std::mutex> lock(mutex_);
  core_ = &core;
  owner_ = std::this_thread::get_id();
}

Shown FakeView::State() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

bool FakeView::MissedServe() {
  std::lock_guard<std::mutex> lock(mutex_);
  return missed_;
}

void FakeView::Apply(const std::function<void(Shown&)>& change) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (core_ == nullptr || std::this_thread::get_id() == owner_) {
    change(shown_);
    return;
  }
  // Changes run first in, first out, so done_ reaching this number means that this change has run.
  const uint64_t ticket = ++queued_;
  // Holds a copy of `change`, because the entry stays queued if the wait below times out, and the
  // caller's object may be gone by then.
  queue_.push_back([this, change] { change(shown_); });
  ConsoleCore* core = core_;
  // The owner needs mutex_ to serve the queue.
  lock.unlock();
  core->WakeWaiters();
  lock.lock();
  if (!cv_.wait_for(lock, std::chrono::seconds(10), [&] { return done_ >= ticket; })) missed_ = true;
}

void FakeView::ServePending() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (std::this_thread::get_id() != owner_) return;
  while (!queue_.empty()) {
    auto call = std::move(queue_.front());
    queue_.pop_front();
    call();  // changes shown_, which this lock guards
    ++done_;
  }
  cv_.notify_all();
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
  // Runs on the calling thread with mutex_ released, so the hook may call State().
  if (onEnableSend) onEnableSend();
}
void FakeView::RefreshAlarmWindow() {
  Apply([](Shown& s) { ++s.alarmRefreshes; });
}
void FakeView::RefreshDataWindow() {
  Apply([](Shown& s) { ++s.dataRefreshes; });
}

void FakeView::WaitForFrame(int ms, RxRingBuffer& rx) {
  Wait(ms);
  ConsoleView::WaitForFrame(ms, rx);
}

void FakeView::Wait(int ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.waits.push_back(ms);
  }
  if (onWait) onWait(ms);
}

}  // namespace zelvan::test
