/*
 * Holds a close back while work runs: Defer stores the result, and FinishIfIdle, called as the
 * outermost RunBusy or the queue's transactions end, passes it on once nothing is busy.
 */
#include "ui/console/PendingClose.h"

#include "ui/common/PressQueue.h"

PendingClose::PendingClose(zelvan::PressQueue& presses, Close close)
    : presses_(presses), close_(std::move(close)) {
  connect(&presses_, &zelvan::PressQueue::TransactionsEnded, this, &PendingClose::FinishIfIdle);
}

bool PendingClose::Busy() const { return busyDepth_ > 0 || presses_.InTransaction(); }

void PendingClose::RunBusy(const std::function<void()>& work) {
  ++busyDepth_;
  work();
  --busyDepth_;
  if (busyDepth_ == 0) FinishIfIdle();
}

bool PendingClose::Defer(int result) {
  if (!Busy()) return false;
  pending_ = true;
  pendingResult_ = result;
  return true;
}

void PendingClose::FinishIfIdle() {
  if (!pending_ || Busy()) return;  // what still runs finishes it when it ends
  // Cleared first, so a re-entrant call finds nothing pending.
  pending_ = false;
  close_(pendingResult_);
}
