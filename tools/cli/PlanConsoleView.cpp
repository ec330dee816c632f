/*
 * Waits for a plan's line that end at a steady-clock deadline, or earlier when the stop descriptor
 * wakes them.
 */
#include "PlanConsoleView.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace zelvan::cli {

void PlanConsoleView::Wait(int ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  while (!stopped_()) {
    // Rounded up: with 0.4 ms left, rounding down would give 0 and end the wait too soon.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    pollfd p[2] = {{stopFd_, POLLIN, 0}, {lost_.Fd(), POLLIN, 0}};
    // A timeout or an interrupted poll goes round again, with the time left worked out afresh.
    if (poll(p, 2, static_cast<int>(std::min<long long>(left, INT_MAX))) > 0) return;
  }
}

void PlanConsoleView::WaitForFrame(int ms, Link& link) {
  link.WaitForFrame(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), stopFd_);
}

void PlanConsoleView::WaitForBytes(int ms, Link& link) {
  link.WaitForBytes(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), stopFd_);
}

}  // namespace zelvan::cli
