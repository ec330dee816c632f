#include "support/SteppedLineClock.h"

namespace zelvan::test {

void SteppedLineClock::Hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
  changed_.notify_all();
}

void SteppedLineClock::Release() {
  std::lock_guard lock(mutex_);
  held_ = false;
  changed_.notify_all();
}

void SteppedLineClock::Step() {
  std::lock_guard lock(mutex_);
  ++steps_;
  holding_ = 0;  // each leaves as soon as it runs
  changed_.notify_all();
}

int SteppedLineClock::Holding() const {
  std::lock_guard lock(mutex_);
  return holding_;
}

int64_t SteppedLineClock::HeldWaits() const {
  std::lock_guard lock(mutex_);
  return heldWaits_;
}

// Real time until the clock is held; then until a step, a release (real
// time again, to the same deadline) or a stop.
void SteppedLineClock::SleepUntil(TimePoint deadline, const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!changed_.wait_until(lock, stop, deadline, [this] { return held_; })) return;
    if (stop.stop_requested()) return;
    ++heldWaits_;
    ++holding_;
    const uint64_t step = steps_;
    changed_.wait(lock, stop, [&] { return !held_ || steps_ != step; });
    if (steps_ != step) return;
    --holding_;
    if (stop.stop_requested()) return;
  }
}

}  // namespace zelvan::test
