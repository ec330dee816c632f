#include "util/TimeText.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zelvan {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

UtcTime UtcFromMs(int64_t utcMs) {
  const auto seconds = static_cast<std::time_t>(FloorDiv(utcMs, 1000));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  return UtcTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string IsoUtcText(int64_t utcMs) {
  const UtcTime t = UtcFromMs(utcMs);
  const auto ms = static_cast<int>(utcMs - FloorDiv(utcMs, 1000) * 1000);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day,
                t.hour, t.minute, t.second, ms);
  return text;
}

std::string ConsoleStampText(int64_t utcMs) {
  const UtcTime t = ShiftToConsoleZone(UtcFromMs(utcMs));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

std::string ConsoleDateTimeText(int64_t utcMs) {
  constexpr int64_t kConsoleZoneMs = 8LL * 3600 * 1000;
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
