/*
 * A call from another thread is appended under the mutex, the user-interface thread is woken, and
 * the caller sleeps on served_ until its entry is marked done or the queue shuts down. The wake-up
 * is an eventfd watched by a socket notifier; OnNotified resets it and ServePending runs the
 * entries in arrival order. A call made on the user-interface thread itself runs straight away,
 * ahead of anything still queued.
 */
#include "ui/UiCallQueue.h"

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
  // The notifier must go before the descriptor it watches is closed.
  delete notifier_;
  if (eventFd_ >= 0) close(eventFd_);
}

void UiCallQueue::SetWakeHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  wakeHook_ = std::move(hook);
}

bool UiCallQueue::OnUiThread() const { return std::this_thread::get_id() == uiThread_; }

void UiCallQueue::Run(const std::function<void()>& call) {
  if (OnUiThread()) {
    call();
    return;
  }
  auto pending = std::make_shared<Pending>();
  pending->call = call;
  // Copied under the lock but called after it, so the hook may use the queue itself.
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) return;
    queue_.push_back(pending);
    hook = wakeHook_;
  }
  if (eventFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(eventFd_, &one, sizeof one);
  }
  if (hook) hook();
  std::unique_lock<std::mutex> lock(mutex_);
  served_.wait(lock, [&] { return pending->done || shutDown_; });
}

std::shared_ptr<UiCallQueue::Pending> UiCallQueue::TakeNext() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return nullptr;
  auto next = queue_.front();
  queue_.pop_front();
  return next;
}

void UiCallQueue::ServePending() {
  if (!OnUiThread()) return;
  while (auto pending = TakeNext()) {
    // Runs without the mutex, so other threads can queue meanwhile; done is set under it, so the
    // waiter cannot miss the notification.
    pending->call();
    std::lock_guard<std::mutex> lock(mutex_);
    pending->done = true;
    served_.notify_all();
  }
}

void UiCallQueue::OnNotified() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t got = read(eventFd_, &count, sizeof count);
  ServePending();
}

void UiCallQueue::Shutdown() {
  std::lock_guard<std::mutex> lock(mutex_);
  shutDown_ = true;
  queue_.clear();
  served_.notify_all();
}

bool UiCallQueue::IsShutDown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shutDown_;
}

}  // namespace zelvan
