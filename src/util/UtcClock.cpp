/*
 * Reads the system clock as calendar fields or milliseconds, and turns fields back into epoch
 * seconds.
 */
#include "util/UtcClock.h"

#include <chrono>
#include <ctime>

namespace zelvan {

UtcTime SystemUtcClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  return UtcTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t SystemUtcClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Built on Now(), so it moves in whole seconds.
int64_t UtcClock::NowMs() const { return EpochSeconds(Now()) * 1000; }

int64_t EpochSeconds(const UtcTime& utc) {
  std::tm tm{};
  tm.tm_year = utc.year - 1900;
  tm.tm_mon = utc.month - 1;
  tm.tm_mday = utc.day;
  tm.tm_hour = utc.hour;
  tm.tm_min = utc.minute;
  tm.tm_sec = utc.second;
  // timegm takes the fields as UTC; mktime would apply the machine's local zone.
  return static_cast<int64_t>(timegm(&tm));
}

// For display only: 20:15 becomes 04:15 on the same date, so EpochSeconds would not return the
// original instant.
UtcTime ShiftToConsoleZone(UtcTime utc) {
  // Only the hour moves; the date stays the UTC date, as the console
  // always showed it.
  utc.hour = (utc.hour + 8) % 24;
  return utc;
}

}  // namespace zelvan
