// The monitoring module's clock: a calendar time that runs with the
// simulator's monotonic time, or stands still.
#pragma once

#include <cstdint>

#include "util/UtcClock.h"

namespace zelvan::sim {

class SimClock {
 public:
  SimClock(const UtcTime& start, int64_t nowMs, bool running);

  UtcTime Read(int64_t nowMs) const;
  // Refuses (false, clock unchanged) a date or time that does not exist.
  bool Set(const UtcTime& t, int64_t nowMs);

  static bool IsValid(const UtcTime& t);

 private:
  static int64_t ToSeconds(const UtcTime& t);
  static UtcTime FromSeconds(int64_t seconds);

  int64_t baseSeconds_;
  int64_t baseMs_;
  bool running_;
};

}  // namespace zelvan::sim
