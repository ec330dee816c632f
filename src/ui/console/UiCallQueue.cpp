/*
 * Hands functions from any thread to the thread that constructed the queue. Post appends under the
 * mutex and then writes to the eventfd; the notifier wakes OnNotified, which calls ServePending to
 * run the batch. Without an eventfd a 10 ms timer calls ServePending instead.
 */
#include "ui/console/UiCallQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

namespace zelvan {

UiCallQueue::UiCallQueue(QObject* parent)
    : QObject(parent), uiThread_(std::this_thread::get_id()) {
  eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (eventFd_ >= 0) {
    notifier_ = new QSocketNotifier(eventFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UiCallQueue::OnNotified);
    return;
  }
  // Without an eventfd the queue is still served, only a little later.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &UiCallQueue::ServePending);
  timer->start(10);
}

UiCallQueue::~UiCallQueue() {
  Shutdown();
  // Deleted before the descriptor is closed, so the notifier never watches a closed one.
  delete notifier_;
  if (eventFd_ >= 0) close(eventFd_);
}

bool UiCallQueue::OnUiThread() const { return std::this_thread::get_id() == uiThread_; }

void UiCallQueue::Post(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) return;
    queue_.push_back(std::move(call));
  }
  if (eventFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(eventFd_, &one, sizeof one);
  }
}

std::deque<std::function<void()>> UiCallQueue::TakeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::deque<std::function<void()>> taken;
  taken.swap(queue_);
  return taken;
}

// Only what was queued when it began: a worker posting without pause must
// not keep this thread from its event loop (painting, input, timers).
void UiCallQueue::ServePending() {
  if (!OnUiThread()) return;
  // The batch is taken before the hook and run without the lock, so a call may itself Post; the
  // new one waits for the next round.
  std::deque<std::function<void()>> calls = TakeAll();
  if (beforeServe_ && !IsShutDown()) beforeServe_();
  while (!calls.empty()) {
    std::function<void()> call = std::move(calls.front());
    calls.pop_front();
    // Asked before each call, since an earlier one may have shut the queue down; the rest of the
    // batch is then dropped.
    if (IsShutDown()) return;
    call();
  }
}

void UiCallQueue::SetBeforeServe(std::function<void()> hook) { beforeServe_ = std::move(hook); }

void UiCallQueue::OnNotified() {
  uint64_t count = 0;
  // One read resets the counter, however many posts raised it. Reading before serving means a Post
  // arriving in between costs at most an empty round, not a lost wake-up.
  [[maybe_unused]] ssize_t got = read(eventFd_, &count, sizeof count);
  ServePending();
}

void UiCallQueue::Shutdown() {
  std::lock_guard<std::mutex> lock(mutex_);
  shutDown_ = true;
  queue_.clear();
}

bool UiCallQueue::IsShutDown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shutDown_;
}

}  // namespace zelvan
