#include "transaction/LineClock.h"

#include <condition_variable>
#include <mutex>

#include "protocol/FrameEnd.h"

namespace zelvan {

void LineClock::SleepUntil(TimePoint deadline, const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  woken.wait_until(lock, stop, deadline, [] { return false; });
}

// A stop asked during the wait ends it through the link, which every kind
// of line can be woken by.
bool LineClock::WaitForFrame(Link& link, TimePoint deadline, const std::stop_token& stop) {
  std::stop_callback interrupt(stop, [&link] { link.Interrupt(); });
  if (stop.stop_requested()) return link.Received().StillToCome(&FrameCharsToGo) == 0;
  return link.WaitFor(&FrameCharsToGo, deadline);
}

bool LineClock::WaitForBytes(Link& link, TimePoint deadline, const std::stop_token& stop) {
  std::stop_callback interrupt(stop, [&link] { link.Interrupt(); });
  if (stop.stop_requested()) return link.Received().Count() > 0;
  return link.WaitForBytes(deadline);
}

int64_t LineClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
}

}  // namespace zelvan
