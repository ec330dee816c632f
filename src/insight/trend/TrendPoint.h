// What the trend curves are drawn and exported from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvan {

// The five curves, in legend order: three from the analog answer (0x42),
// the two set-points from the system-parameter answer (0x47).
enum class TrendSeries : uint8_t {
  kIndoorTemp,
  kOutdoorTemp,
  kTempSetpoint,
  kIndoorHumidity,
  kHumiditySetpoint,
};
inline constexpr size_t kTrendSeriesCount = 5;

// Legend names and units (UTF-8), in TrendSeries order.
inline constexpr std::array<const char*, kTrendSeriesCount> kTrendSeriesNames{
    "室内温度", "室外温度", "温度设定点", "室内湿度", "湿度设定点"};
inline constexpr std::array<const char*, kTrendSeriesCount> kTrendSeriesUnits{
    "℃", "℃", "℃", "%", "%"};
// The names files give the curves, in every language: those of the
// recording's values.csv columns, units included.
inline constexpr std::array<const char*, kTrendSeriesCount> kTrendSeriesFileNames{
    "indoor_temp_c", "outdoor_temp_c", "temp_setpoint_c", "indoor_humidity_pct", "humidity_setpoint_pct"};

// One point of a curve, in tenths of its unit. A point standing for several
// answers carries their mean as `value` and their extremes in `min`/`max`,
// so a one-answer spike still shows once the data is thinned.
struct TrendPoint {
  int64_t utcMs = 0;   // the first answer behind the point
  int16_t value = 0;
  int16_t min = 0;
  int16_t max = 0;
  uint32_t count = 1;  // answers behind the point
  friend bool operator==(const TrendPoint&, const TrendPoint&) = default;
};

// The curves over [fromMs, toMs], each with at most one point beyond either
// end so a line reaches the edge. `slotMs` is the width the points were
// merged over (0: one point per stored entry).
struct TrendSnapshot {
  int64_t fromMs = 0;
  int64_t toMs = 0;
  int64_t slotMs = 0;
  std::array<std::vector<TrendPoint>, kTrendSeriesCount> series;
  // Where every curve starts anew (the port was opened again), ascending:
  // a line never joins the points on either side of one.
  std::vector<int64_t> breaks;

  const std::vector<TrendPoint>& Of(TrendSeries s) const { return series[static_cast<size_t>(s)]; }
};

}  // namespace zelvan
