#include "util/UtcClock.h"

#include <ctime>

namespace zelvan {

UtcTime SystemUtcClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  return UtcTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

UtcTime ShiftToConsoleZone(UtcTime utc) {
  // Only the hour moves; the date stays the UTC date, as the console
  // always showed it.
  utc.hour = (utc.hour + 8) % 24;
  return utc;
}

}  // namespace zelvan
