// The transaction's time: the steady clock it reckons waits and the
// quiet-line guard on, and the waits themselves, each to a deadline and
// cut short by a stop. The real clock sleeps, and leaves fast mode's waits
// to the link (which may read the line while it waits); tests give one
// whose time moves only when waited on.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

#include "link/Link.h"

namespace zelvan {

class LineClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~LineClock() = default;

  virtual TimePoint Now() const { return std::chrono::steady_clock::now(); }
  // The fixed wait: returns at `deadline`, or at once when `stop` is asked.
  virtual void SleepUntil(TimePoint deadline, const std::stop_token& stop);
  // Fast mode's wait: until `link` holds a whole frame, `deadline` or a
  // stop; true when a frame is held.
  virtual bool WaitForFrame(Link& link, TimePoint deadline, const std::stop_token& stop);
  // The quiet-line guard's wait: as WaitForFrame, over at the first byte.
  virtual bool WaitForBytes(Link& link, TimePoint deadline, const std::stop_token& stop);

  // Milliseconds of Now(), as the ring buffer stamps arrivals.
  int64_t NowMs() const;
  TimePoint After(int ms) const { return Now() + std::chrono::milliseconds(ms > 0 ? ms : 0); }
};

}  // namespace zelvan
