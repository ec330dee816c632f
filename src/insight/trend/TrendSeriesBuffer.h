// One trend curve: every answer of the recent past as it came, older ones
// folded into one-second buckets that keep mean, minimum and maximum, and
// the whole of it once more in ten-second buckets, from which the longest
// views are merged without going through every second. Not locked:
// TrendStore guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "insight/trend/TrendPoint.h"

namespace zelvan {

class TrendSeriesBuffer {
 public:
  static constexpr int64_t kBucketMs = 1000;
  static constexpr int64_t kCoarseMs = 10000;

  // Times never go back: TrendStore sees to it.
  void Add(int64_t utcMs, int16_t value);
  // Folds the answers older than `cutMs` into buckets, and the oldest ones
  // beyond `maxRaw` as well; drops the buckets wholly older than `dropMs`.
  void Thin(int64_t cutMs, int64_t dropMs, size_t maxRaw);
  void Clear();

  // Appends the points in [fromMs, toMs] plus at most one neighbour beyond
  // each end, merged into slots of `slotMs` aligned on the epoch (0: no
  // merging). Aligned slots keep a scrolling view from flickering. Slots
  // of whole multiples of kCoarseMs are merged from the ten-second buckets.
  void Collect(int64_t fromMs, int64_t toMs, int64_t slotMs, std::vector<TrendPoint>& out) const;

  size_t RawCount() const { return raw_.size(); }
  size_t BucketCount() const { return buckets_.size() + coarse_.size(); }
  size_t BytesHeld() const;

 private:
  struct Raw {
    int64_t utcMs;
    int16_t value;
  };
  // 16 bytes: a day of buckets for five curves is under 8 MB.
  struct Bucket {
    int32_t index;   // buckets of its size since baseMs_
    int32_t sum;     // 65535 answers of at most 32768 fit
    int16_t min;
    int16_t max;
    uint16_t count;
  };

  size_t Size() const { return buckets_.size() + raw_.size(); }
  int64_t TimeAt(size_t i) const;
  size_t FirstAtOrAfter(int64_t utcMs) const;
  static void Fold(std::deque<Bucket>& into, int32_t index, int16_t value);
  int32_t IndexOf(int64_t utcMs, int64_t sizeMs) const;
  int64_t StartOf(const Bucket& b, int64_t sizeMs) const;
  void CollectCoarse(int64_t fromMs, int64_t toMs, int64_t slotMs, std::vector<TrendPoint>& out) const;

  int64_t baseMs_ = 0;  // on a ten-second boundary, so buckets of both sizes fall on the epoch's
  std::deque<Bucket> buckets_;
  std::deque<Raw> raw_;
  std::deque<Bucket> coarse_;
};

}  // namespace zelvan
