/*
 * Keeps the first reason to end a run and tells one callback of it. Signals, a lost port and
 * failed writes all pass through Set, on the thread that noticed them.
 */
#include "RunStop.h"

#include <poll.h>

namespace zelvan::cli {

RunStop::~RunStop() {
  // The watcher polls without a timeout, so join would block forever without this wake-up.
  end_.Notify();
  if (watcher_.joinable()) watcher_.join();
}

void RunStop::WatchPort(std::function<bool()> lost) {
  std::lock_guard lock(mutex_);
  portLost_ = std::move(lost);
}

void RunStop::Start(std::function<void()> stop) {
  {
    std::lock_guard lock(mutex_);
    onStop_ = std::move(stop);
  }
  if (!watcher_.joinable()) watcher_ = std::thread([this] { Watch(); });
}

// Asleep in poll() until a signal comes or the run ends.
void RunStop::Watch() {
  for (;;) {
    pollfd p[2] = {{signals_.Fd(), POLLIN, 0}, {end_.Fd(), POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;  // EINTR: the signals themselves are blocked
    if (p[1].revents != 0 || (p[0].revents & POLLIN) == 0) return;
    const int signal = signals_.WaitFor(0);
    if (signal == 0) continue;
    // Stored before Set, so the callback already finds the signal's number.
    signal_.store(signal);
    Set(StopReason::kSignal);
    return;
  }
}

void RunStop::Set(StopReason reason) {
  std::function<void()> stop;
  {
    std::lock_guard lock(mutex_);
    if (reason_ != StopReason::kNone) return;
    reason_ = reason;
    stop = onStop_;
  }
  // Called with the mutex released: a callback that asks Reason() would otherwise deadlock.
  if (stop) stop();
}

bool RunStop::Requested() {
  std::function<bool()> lost;
  {
    std::lock_guard lock(mutex_);
    if (reason_ != StopReason::kNone) return true;
    lost = portLost_;
  }
  if (lost && lost()) Set(StopReason::kPortLost);
  std::lock_guard lock(mutex_);
  return reason_ != StopReason::kNone;
}

StopReason RunStop::Reason() const {
  std::lock_guard lock(mutex_);
  return reason_;
}

void RunStop::OutputFailed(int error) {
  int none = 0;
  // The first error stays. An errno of 0 is kept as -1, so OutputLost() is true while
  // OutputError() gives 0.
  outputError_.compare_exchange_strong(none, error == 0 ? -1 : error);
  Set(StopReason::kOutputFailed);
}

}  // namespace zelvan::cli
