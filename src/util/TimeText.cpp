/*
 * Splits a millisecond instant into UTC calendar fields and prints them in several layouts. The
 * text functions all go through UtcFromMs; the two console forms add the UTC+8 shift, one after
 * the split and one before it. Divisions round down, so instants before 1970 come out right as
 * well.
 */
#include "util/TimeText.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zelvan {

namespace {

// Plain division rounds toward zero: -1 / 1000 is 0. The remainder and the differing signs take
// one off, giving -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

// The civil date by the calendar's arithmetic, which takes no lock as
// gmtime_r does (a published message stamps two times); gmtime_r beyond
// the years the arithmetic is written for.
UtcTime UtcFromMs(int64_t utcMs) {
  const int64_t seconds = FloorDiv(utcMs, 1000);
  constexpr int64_t kCivilSpan = 200'000'000'000;  // some 6,000 years either side of 1970
  if (seconds > -kCivilSpan && seconds < kCivilSpan) {
    const int64_t days = FloorDiv(seconds, 86400);
    // Between 0 and 86399 even before 1970: second -1 is day -1 with rest 86399, or 23:59:59 on
    // 1969-12-31.
    const auto rest = static_cast<int>(seconds - days * 86400);
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    return UtcTime{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                   static_cast<int>(static_cast<unsigned>(date.day())), rest / 3600, rest % 3600 / 60, rest % 60};
  }
  const auto whole = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&whole, &tm);
  return UtcTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

// `value` in `width` digits, zeros first; 0 <= value < 10^width.
char* Digits(char* at, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + width;
}

}  // namespace

std::string IsoUtcText(int64_t utcMs) {
  const UtcTime t = UtcFromMs(utcMs);
  // Stays within 0..999 for negative instants: -1 gives 999, in the second before the epoch.
  const auto ms = static_cast<int>(utcMs - FloorDiv(utcMs, 1000) * 1000);
  char text[40];
  // Digits has room for exactly four year digits and no sign, so other years take the slower
  // snprintf.
  if (t.year < 0 || t.year > 9999) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, ms);
    return text;
  }
  char* at = Digits(text, t.year, 4);
  *at++ = '-';
  at = Digits(at, t.month, 2);
  *at++ = '-';
  at = Digits(at, t.day, 2);
  *at++ = 'T';
  at = Digits(at, t.hour, 2);
  *at++ = ':';
  at = Digits(at, t.minute, 2);
  *at++ = ':';
  at = Digits(at, t.second, 2);
  *at++ = '.';
  at = Digits(at, ms, 3);
  *at++ = 'Z';
  // The length is passed because Digits writes no terminating zero.
  return std::string(text, static_cast<size_t>(at - text));
}

std::string ConsoleStampText(int64_t utcMs) {
  const UtcTime t = ShiftToConsoleZone(UtcFromMs(utcMs));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

std::string ConsoleDateTimeText(int64_t utcMs) {
  constexpr int64_t kConsoleZoneMs = 8LL * 3600 * 1000;
  // Shifting before the split lets the date roll over: 20:00 UTC on May 6 reads 04:00 on May 7.
  const UtcTime t = UtcFromMs(utcMs + kConsoleZoneMs);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::string FolderStampText(int64_t utcMs) {
  const UtcTime t = UtcFromMs(utcMs);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace zelvan
