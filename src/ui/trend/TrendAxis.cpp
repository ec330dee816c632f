/*
 * Works out tick positions and label texts for a value axis and a time axis. NiceScale picks a
 * round step and widened limits, which ValueTicks walks; TimeStep picks a step that TimeTicks and
 * TimeLabel take. The functions share no state.
 */
#include "ui/trend/TrendAxis.h"

#include <array>
#include <cmath>

namespace zelvan {
namespace {

constexpr int64_t kConsoleZoneMs = 8LL * 3600 * 1000;
constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// Rounds toward negative infinity, where C++ division rounds toward zero: -1 by 1000 gives -1, not
// 0. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// 18.3 to 26.1 in 5 divisions gives raw 1.56 and magnitude 1, so step 2 and a scale of 18 to 28.
TrendAxis::Scale TrendAxis::NiceScale(double lo, double hi, int ticks) {
  if (!(hi > lo)) hi = lo + 1;
  const double raw = (hi - lo) / std::max(1, ticks);
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * magnitude;
  for (double m : {1.0, 2.0, 2.5, 5.0}) {
    if (m * magnitude >= raw) {
      step = m * magnitude;
      break;
    }
  }
  return Scale{std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

std::vector<double> TrendAxis::ValueTicks(const Scale& scale) {
  std::vector<double> ticks;
  if (!(scale.step > 0)) return ticks;
  // The 1e-9 slack keeps an end tick that rounding puts just outside the scale.
  const double first = std::ceil(scale.lo / scale.step - 1e-9);
  for (double k = first; k * scale.step <= scale.hi + scale.step * 1e-9 && ticks.size() < 100; ++k) {
    ticks.push_back(k * scale.step);
  }
  return ticks;
}

int64_t TrendAxis::TimeStep(double pxPerMs, double minGapPx) {
  static constexpr std::array<int64_t, 17> kSteps{
      1000,   2000,   5000,    10000,   15000,   30000,   60000,    120000,  300000,
      600000, 900000, 1800000, 3600000, 7200000, 10800000, 21600000, 43200000};
  for (int64_t step : kSteps) {
    if (static_cast<double>(step) * pxPerMs >= minGapPx) return step;
  }
  return kSteps.back();
}

std::vector<int64_t> TrendAxis::TimeTicks(int64_t fromMs, int64_t toMs, int64_t stepMs) {
  std::vector<int64_t> ticks;
  if (stepMs <= 0) return ticks;
  // Whole steps of the UTC+8 clock: 3-hour ticks read 00:00, 03:00, ...
  int64_t t = (FloorDiv(fromMs + kConsoleZoneMs - 1, stepMs) + 1) * stepMs - kConsoleZoneMs;
  for (; t <= toMs && ticks.size() < 1000; t += stepMs) ticks.push_back(t);
  return ticks;
}

QString TrendAxis::TimeLabel(int64_t utcMs, int64_t stepMs) {
  int64_t ms = (utcMs + kConsoleZoneMs) % kDayMs;
  // % keeps the dividend's sign, so a time before the epoch would otherwise give a negative hour.
  if (ms < 0) ms += kDayMs;
  const int64_t s = ms / 1000;
  const auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  QString text = two(s / 3600) + QLatin1Char(':') + two(s / 60 % 60);
  if (stepMs < 60000) text += QLatin1Char(':') + two(s % 60);
  return text;
}

}  // namespace zelvan
