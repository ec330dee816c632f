/*
 * Keeps one series of timed values in two stages: new values stay raw, and Thin folds the oldest
 * of them into buckets holding extremes, sum and count. Readers see one sequence, the buckets
 * first and the raw values after them. Values must be added in time order, since both the folding
 * and the binary search rely on it.
 */
#include "transaction/TrendSeriesBuffer.h"

#include <cmath>
#include <limits>

namespace zelvan {
namespace {

// Rounds down where plain division rounds towards zero, so times before the epoch get slots of
// equal width: -1 by 1000 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int16_t RoundedMean(int64_t sum, int64_t count) {
  return static_cast<int16_t>(std::llround(static_cast<double>(sum) / static_cast<double>(count)));
}

// Gathers points into epoch-aligned slots, summing so the mean stays exact.
class SlotMerger {
 public:
  SlotMerger(int64_t slotMs, std::vector<TrendPoint>& out) : slotMs_(slotMs), out_(out) {}
  // The last slot is still open when the points run out; it reaches the output only here.
  ~SlotMerger() { Flush(); }

  void Put(const TrendPoint& p) {
    const int64_t slot = slotMs_ > 0 ? FloorDiv(p.utcMs, slotMs_) : 0;
    if (open_ && slotMs_ > 0 && slot == slot_) {
      // Weighted by count: 10 from three values and 20 from one make 50 / 4, rounded to 13.
      sum_ += static_cast<int64_t>(p.value) * p.count;
      current_.count += p.count;
      if (p.min < current_.min) current_.min = p.min;
      if (p.max > current_.max) current_.max = p.max;
      return;
    }
    Flush();
    open_ = true;
    slot_ = slot;
    // The merged point keeps the time of its first point, not the start of the slot.
    current_ = p;
    sum_ = static_cast<int64_t>(p.value) * p.count;
  }

 private:
  void Flush() {
    if (!open_) return;
    current_.value = RoundedMean(sum_, current_.count);
    out_.push_back(current_);
    open_ = false;
  }

  int64_t slotMs_;
  std::vector<TrendPoint>& out_;
  bool open_ = false;
  int64_t slot_ = 0;
  int64_t sum_ = 0;
  TrendPoint current_;
};

}  // namespace

void TrendSeriesBuffer::Add(int64_t utcMs, int16_t value) {
  // Set only while the buffer is empty, because the stored bucket numbers count from it.
  if (Size() == 0) baseMs_ = FloorDiv(utcMs, kBucketMs) * kBucketMs;
  raw_.push_back(Raw{utcMs, value});
}

void TrendSeriesBuffer::Thin(int64_t cutMs, int64_t dropMs, size_t maxRaw) {
  while (!raw_.empty() && (raw_.front().utcMs < cutMs || raw_.size() > maxRaw)) {
    Fold(raw_.front());
    raw_.pop_front();
  }
  // A bucket goes only once its end is at or before dropMs; one that straddles it stays whole.
  while (!buckets_.empty() &&
         baseMs_ + (static_cast<int64_t>(buckets_.front().second) + 1) * kBucketMs <= dropMs) {
    buckets_.pop_front();
  }
}

void TrendSeriesBuffer::Fold(const Raw& raw) {
  const auto second = static_cast<int32_t>(FloorDiv(raw.utcMs - baseMs_, kBucketMs));
  // Looking at the last bucket is enough, as raw values arrive here oldest first.
  if (buckets_.empty() || buckets_.back().second != second) {
    buckets_.push_back(Bucket{second, raw.value, raw.value, raw.value, 1});
    return;
  }
  Bucket& b = buckets_.back();
  if (raw.value < b.min) b.min = raw.value;
  if (raw.value > b.max) b.max = raw.value;
  // A full bucket keeps its extremes but no longer moves its mean.
  if (b.count == std::numeric_limits<uint16_t>::max()) return;
  b.sum += raw.value;
  ++b.count;
}

void TrendSeriesBuffer::Clear() {
  buckets_.clear();
  raw_.clear();
  buckets_.shrink_to_fit();
  raw_.shrink_to_fit();
}

// A bucket is dated by its start, which is never later than the values folded into it, so the
// times stay in order across both stages.
int64_t TrendSeriesBuffer::TimeAt(size_t i) const {
  if (i < buckets_.size()) return baseMs_ + static_cast<int64_t>(buckets_[i].second) * kBucketMs;
  return raw_[i - buckets_.size()].utcMs;
}

TrendPoint TrendSeriesBuffer::PointAt(size_t i) const {
  if (i < buckets_.size()) {
    const Bucket& b = buckets_[i];
    return TrendPoint{TimeAt(i), RoundedMean(b.sum, b.count), b.min, b.max, b.count};
  }
  const Raw& r = raw_[i - buckets_.size()];
  return TrendPoint{r.utcMs, r.value, r.value, r.value, 1};
}

size_t TrendSeriesBuffer::FirstAtOrAfter(int64_t utcMs) const {
  size_t lo = 0;
  size_t hi = Size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (TimeAt(mid) < utcMs) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// With points at 10, 20, 30 and 40, the range 15 to 25 starts at 10 and stops after 30. A slotMs
// of 0 passes them on unmerged.
void TrendSeriesBuffer::Collect(int64_t fromMs, int64_t toMs, int64_t slotMs,
                                std::vector<TrendPoint>& out) const {
  size_t i = FirstAtOrAfter(fromMs);
  if (i > 0) --i;  // the neighbour before the range (or the first point in it)
  SlotMerger merger(slotMs, out);
  for (const size_t n = Size(); i < n; ++i) {
    merger.Put(PointAt(i));
    if (TimeAt(i) > toMs) break;  // the neighbour after the range
  }
}

size_t TrendSeriesBuffer::BytesHeld() const {
  // A deque holds its entries in 512-byte blocks plus a map of block pointers.
  constexpr size_t kBlock = 512;
  // Rounds up and adds one block: 100 entries of 16 bytes give 4 + 1.
  const auto blocks = [](size_t n, size_t entry) { return (n * entry + kBlock - 1) / kBlock + 1; };
  const size_t b = blocks(buckets_.size(), sizeof(Bucket)) + blocks(raw_.size(), sizeof(Raw));
  return b * (kBlock + sizeof(void*)) + sizeof(*this);
}

}  // namespace zelvan
