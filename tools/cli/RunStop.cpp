/*
 * Keeps the first reason for a run to end and lets waits finish early on it. Requested() looks for
 * a signal, then a lost port; Sleep() loops on it, and Set() ignores later reasons.
 */
#include "RunStop.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace zelvan::cli {

void RunStop::Set(StopReason reason) {
  if (reason_ == StopReason::kNone) reason_ = reason;
}

bool RunStop::Requested() {
  if (reason_ != StopReason::kNone) return true;
  if (signals_.WaitFor(0) != 0) Set(StopReason::kSignal);
  return RequestedOrLost();
}

bool RunStop::RequestedOrLost() {
  if (reason_ == StopReason::kNone && portLost_ && portLost_()) Set(StopReason::kPortLost);
  return reason_ != StopReason::kNone;
}

void RunStop::Sleep(int ms, int lostFd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  while (!Requested()) {
    // Rounded up, since 0.4 ms cut to 0 would end the sleep early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    const auto capped = std::min<long long>(left, std::numeric_limits<int>::max());
    if (signals_.WaitFor(static_cast<int>(capped), lostFd) != 0) Set(StopReason::kSignal);
  }
}

void RunStop::OutputFailed(int error) {
  // -1 records a failure without an errno, as 0 means no failure.
  if (outputError_ == 0) outputError_ = error == 0 ? -1 : error;
  Set(StopReason::kOutputFailed);
}

}  // namespace zelvan::cli
