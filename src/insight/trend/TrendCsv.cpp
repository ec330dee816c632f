/*
 * Turns a trend snapshot into spreadsheet rows: it gathers the points of all curves, sorts them by
 * time and formats each one. The rows point into the snapshot and copy nothing.
 */
#include "insight/trend/TrendCsv.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace zelvan {
namespace {

constexpr int64_t kConsoleZoneMs = 8LL * 3600 * 1000;

struct Row {
  const TrendPoint* point;
  size_t series;
};

}  // namespace

std::string TenthsText(int16_t tenths) {
  const int v = tenths;
  const int magnitude = v < 0 ? -v : v;
  char text[16];
  // The sign is printed apart, since -5 / 10 is 0 and would lose it.
  std::snprintf(text, sizeof text, "%s%d.%d", v < 0 ? "-" : "", magnitude / 10, magnitude % 10);
  return text;
}

std::string ConsoleTimeText(int64_t utcMs) {
  const int64_t shifted = utcMs + kConsoleZoneMs;
  int64_t seconds = shifted / 1000;
  int64_t ms = shifted % 1000;
  // The remainder takes the sign of a negative time: -1 ms gives second 0 and -1, corrected to
  // second -1 and 999.
  if (ms < 0) {
    ms += 1000;
    --seconds;
  }
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // The zone is already added, so the UTC conversion yields console time whatever the host's zone.
  gmtime_r(&t, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return text;
}

std::string TrendCsv(const TrendSnapshot& snapshot) {
  std::vector<Row> rows;
  for (size_t s = 0; s < kTrendSeriesCount; ++s) {
    for (const TrendPoint& p : snapshot.series[s]) {
      // Leaves out the neighbours a snapshot carries beyond its ends.
      if (p.utcMs >= snapshot.fromMs && p.utcMs <= snapshot.toMs) rows.push_back(Row{&p, s});
    }
  }
  // Rows were gathered curve by curve, so a stable sort keeps curve order at equal times.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.point->utcMs < b.point->utcMs; });
  // The literal is split because a hex escape would swallow the "c" that follows as another digit.
  std::string csv = "\xEF\xBB\xBF" "console_time,utc_ms,curve,unit,value,min,max,answers\r\n";
  csv.reserve(csv.size() + rows.size() * 64);
  for (const Row& r : rows) {
    const TrendPoint& p = *r.point;
    csv += ConsoleTimeText(p.utcMs) + ',' + std::to_string(p.utcMs) + ',' +
           kTrendSeriesFileNames[r.series] + ',' + kTrendSeriesUnits[r.series] + ',' +
           TenthsText(p.value) + ',' + TenthsText(p.min) + ',' + TenthsText(p.max) + ',' +
           std::to_string(p.count) + "\r\n";
  }
  return csv;
}

}  // namespace zelvan
