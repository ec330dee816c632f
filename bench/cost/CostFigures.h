// The figures of zelvan-cost-bench's rounds, and their medians printed with
// the ratios to the CLI.
#pragma once

#include <vector>

namespace zelvan::bench {

// One child's run: transactions, CPU of its whole process, wall time.
struct Run {
  long long transactions = 0;
  double cpuMs = 0;
  double wallMs = 0;
  bool ok = false;
};

struct Round {
  Run windowFast;
  Run cliFast;
  Run cliOne;  // one fast cycle: with cliFast, the CLI's start and exit
  Run master;
  Run windowFixed;
  Run cliFixed;
  Run windowIdle;  // the port open, nothing polled
};

class CostFigures {
 public:
  void Add(const Round& round);
  void Print() const;

 private:
  struct Derived {
    double windowFastMs, windowFastShare, windowFastRate;
    double cliFastMs, cliFastShare, cliFastRate, cliStartMs;
    double masterRate;
    double windowFixedMs, windowFixedShare, windowFixedRate;
    double cliFixedMs, cliFixedShare, cliFixedRate;
    double windowIdleShare;
  };
  static Derived From(const Round& r);
  std::vector<Derived> rounds_;
};

}  // namespace zelvan::bench
