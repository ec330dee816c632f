// Line faults for tests and demos, drawn from one seeded generator so a
// run with the same seed and the same requests faults the same answers.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace zelvan::sim {

struct FaultRates {
  double drop = 0.0;
  double corrupt = 0.0;
  double noise = 0.0;
  double split = 0.0;
};

// How one answer goes out: `first`, then `second` (empty unless split)
// `gapMs` later.
struct Delivery {
  bool dropped = false;
  bool corrupted = false;
  size_t noiseBytes = 0;
  std::string first;
  std::string second;
  int gapMs = 0;
};

class FaultInjector {
 public:
  FaultInjector(uint32_t seed, const FaultRates& rates) : random_(seed), rates_(rates) {}

  // `answer` is a whole frame of at least 18 characters.
  Delivery Shape(std::string answer);

 private:
  static constexpr int kMaxNoise = 8;
  static constexpr int kMaxGapMs = 10;

  double Uniform();
  static void Corrupt(std::string& frame, uint32_t posDraw, uint32_t charDraw);

  std::mt19937 random_;
  FaultRates rates_;
};

}  // namespace zelvan::sim
