/*
 * Keeps calendar time as a base in seconds since 1970 plus the monotonic millisecond at which that
 * base held. Nothing ticks: Read adds the elapsed time to the base, and Set replaces both halves
 * together. The day-count helpers carry dates to that scale and back.
 */
#include "tools/sim/SimClock.h"

namespace zelvan::sim {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Proleptic Gregorian day count from 1970-01-01 (the usual era-of-400-years
// method, exact for every year the 16-bit wire field can carry).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years here begin in March, so a leap day falls at the very end: January 2024 counts as month
  // 10 of 2023.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

}  // namespace

SimClock::SimClock(const UtcTime& start, int64_t nowMs, bool running)
    : baseSeconds_(ToSeconds(IsValid(start) ? start : UtcTime{})),
      baseMs_(nowMs),
      running_(running) {}

UtcTime SimClock::Read(int64_t nowMs) const {
  // Counted from the base each time, so the part seconds cut off here never add up; a time before
  // the base reads as the base.
  const int64_t elapsed = running_ && nowMs > baseMs_ ? (nowMs - baseMs_) / 1000 : 0;
  return FromSeconds(baseSeconds_ + elapsed);
}

bool SimClock::Set(const UtcTime& t, int64_t nowMs) {
  if (!IsValid(t)) return false;
  baseSeconds_ = ToSeconds(t);
  baseMs_ = nowMs;
  return true;
}

bool SimClock::IsValid(const UtcTime& t) {
  // The year travels as 16 bits.
  if (t.year < 0 || t.year > 0xFFFF || t.month < 1 || t.month > 12) return false;
  // The month range must already hold, as DaysInMonth indexes its table with m - 1.
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second < 60;
}

int64_t SimClock::ToSeconds(const UtcTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 +
         t.second;
}

UtcTime SimClock::FromSeconds(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  // Division rounds towards zero, so -1 gives day 0 and rest -1; this turns it into day -1, 86399
  // seconds in.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  int64_t y = 0;
  int m = 1;
  int d = 1;
  CivilFromDays(days, y, m, d);
  return UtcTime{static_cast<int>(y), m, d, static_cast<int>(rest / 3600),
                 static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

}  // namespace zelvan::sim
