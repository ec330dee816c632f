// The room a unit works on, for --drift: the indoor temperature and
// humidity pull towards their targets with a first-order lag, the outdoor
// temperature wanders around its start value, all with a little noise.
// Values are in tenths, as the 0x42 answer carries them.
#pragma once

#include <cstdint>
#include <random>

namespace zelvan::sim {

struct RoomValues {
  double indoorTemp;
  double indoorHumidity;
  double outdoorTemp;
};

class RoomDrift {
 public:
  // Lag time constants and the noise of one step, in tenths.
  static constexpr double kIndoorTauS = 180.0;
  static constexpr double kHumidityTauS = 240.0;
  static constexpr double kOutdoorTauS = 1800.0;
  static constexpr double kIndoorNoise = 0.2;
  static constexpr double kHumidityNoise = 0.3;
  static constexpr double kOutdoorNoise = 0.3;
  // What a room and its air can be: -40.0 to 80.0 C, 0.0 to 100.0 %.
  static constexpr double kMinTemp = -400.0;
  static constexpr double kMaxTemp = 800.0;
  static constexpr double kMinHumidity = 0.0;
  static constexpr double kMaxHumidity = 1000.0;

  RoomDrift(const RoomValues& start, uint32_t seed, int64_t nowMs);

  // Runs the room forward to nowMs with the targets held since the last
  // call. Whole one-second steps, so the curve does not depend on how
  // often the unit is asked.
  void Advance(int64_t nowMs, double indoorTarget, double humidityTarget);
  const RoomValues& Values() const { return values_; }

 private:
  // After this long every lag has settled; longer gaps skip the rest.
  static constexpr int64_t kMaxSteps = 6 * 3600;

  double Noise(double sigma);

  RoomValues values_;
  double outdoorMean_;
  int64_t stepMs_;  // time of the last step taken
  std::mt19937 random_;
};

}  // namespace zelvan::sim
