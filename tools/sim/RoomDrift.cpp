/*
 * Steps three values one second at a time towards their targets. Each step closes a fixed share of
 * the remaining gap, adds a noise draw and clamps the result. The targets passed in apply to the
 * time already gone by, so Advance must run before a target changes.
 */
#include "tools/sim/RoomDrift.h"

#include <algorithm>
#include <cmath>

namespace zelvan::sim {

namespace {

constexpr int64_t kStepMs = 1000;

// The share of the gap to the target closed in one step.
double Pull(double tauS) { return 1.0 - std::exp(-(kStepMs / 1000.0) / tauS); }

}  // namespace

RoomDrift::RoomDrift(const RoomValues& start, uint32_t seed, int64_t nowMs)
    : values_(start), outdoorMean_(start.outdoorTemp), stepMs_(nowMs), random_(seed) {}

double RoomDrift::Noise(double sigma) {
  std::normal_distribution<double> normal(0.0, sigma);
  return normal(random_);
}

void RoomDrift::Advance(int64_t nowMs, double indoorTarget, double humidityTarget) {
  if (nowMs <= stepMs_) return;
  int64_t steps = (nowMs - stepMs_) / kStepMs;
  if (steps > kMaxSteps) {
    // A 30000 s gap moves stepMs_ on by 8400 s and runs only the last 21600 steps.
    stepMs_ += (steps - kMaxSteps) * kStepMs;
    steps = kMaxSteps;
  }
  // A set-point the room cannot reach still pulls, but only to the edge.
  indoorTarget = std::clamp(indoorTarget, kMinTemp, kMaxTemp);
  humidityTarget = std::clamp(humidityTarget, kMinHumidity, kMaxHumidity);
  const double indoorPull = Pull(kIndoorTauS);
  const double humidityPull = Pull(kHumidityTauS);
  const double outdoorPull = Pull(kOutdoorTauS);
  for (int64_t i = 0; i < steps; ++i) {
    RoomValues& v = values_;
    v.indoorTemp += (indoorTarget - v.indoorTemp) * indoorPull + Noise(kIndoorNoise);
    v.indoorHumidity += (humidityTarget - v.indoorHumidity) * humidityPull + Noise(kHumidityNoise);
    v.outdoorTemp += (outdoorMean_ - v.outdoorTemp) * outdoorPull + Noise(kOutdoorNoise);
    v.indoorTemp = std::clamp(v.indoorTemp, kMinTemp, kMaxTemp);
    v.indoorHumidity = std::clamp(v.indoorHumidity, kMinHumidity, kMaxHumidity);
    v.outdoorTemp = std::clamp(v.outdoorTemp, kMinTemp, kMaxTemp);
  }
  // Adds whole steps rather than taking nowMs: after 2500 ms two steps run and 500 ms stay for the
  // next call.
  stepMs_ += steps * kStepMs;
}

}  // namespace zelvan::sim
