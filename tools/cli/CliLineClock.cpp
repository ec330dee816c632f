/*
 * Writes out log lines at the points where the line worker is about to wait, then leaves the
 * waiting itself to LineClock.
 */
#include "CliLineClock.h"

#include <algorithm>

namespace zelvan::cli {

void CliLineClock::SleepUntil(TimePoint deadline, const std::stop_token& stop) {
  printer_.Flush();
  LineClock::SleepUntil(deadline, stop);
}

bool CliLineClock::WaitForFrame(Link& link, TimePoint deadline, const std::stop_token& stop) {
  for (;;) {
    printer_.FlushIfDue();
    const TimePoint flushAt = printer_.FlushDue(CliPrinter::kLogFlushLongWaitMs);
    // The wait ends at the earlier of the deadline and the next flush time, so false may only mean
    // that a flush is due; the loop then starts another slice.
    if (LineClock::WaitForFrame(link, std::min(deadline, flushAt), stop)) return true;
    // Over, a stop, the line gone, or the log's time to go out.
    if (Now() >= deadline || stop.stop_requested() || link.Lost()) return false;
  }
}

bool CliLineClock::WaitForBytes(Link& link, TimePoint deadline, const std::stop_token& stop) {
  printer_.Flush();
  return LineClock::WaitForBytes(link, deadline, stop);
}

}  // namespace zelvan::cli
