// Where the trend window puts its ticks and what they read: times on the
// console's UTC+8 clock, values at round steps.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace zelvan {

class TrendAxis {
 public:
  struct Scale {
    double lo = 0;
    double hi = 0;
    double step = 1;
  };

  // A step of 1, 2, 2.5 or 5 times a power of ten giving about `ticks`
  // divisions, with `lo`/`hi` widened to whole steps.
  static Scale NiceScale(double lo, double hi, int ticks);
  // The multiples of `step` in [lo, hi].
  static std::vector<double> ValueTicks(const Scale& scale);

  // The shortest round time step (1 s to 12 h) that leaves at least
  // `minGapPx` between labels, at `pxPerMs`.
  static int64_t TimeStep(double pxPerMs, double minGapPx);
  // Times in [fromMs, toMs] that are whole steps on the UTC+8 clock.
  static std::vector<int64_t> TimeTicks(int64_t fromMs, int64_t toMs, int64_t stepMs);
  // "14:03" or, for steps under a minute, "14:03:27" (UTC+8).
  static QString TimeLabel(int64_t utcMs, int64_t stepMs);
};

}  // namespace zelvan
