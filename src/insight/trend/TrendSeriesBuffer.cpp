/*
 * Stores each answer twice, as it came and folded at once into a ten-second bucket. Thinning later
 * moves the oldest raw answers into one-second buckets, so those buckets followed by the raw
 * answers read as one sequence in time order. Collecting picks its source by slot width and passes
 * the entries through a merger. Folding, searching and merging all count on times that never go
 * back.
 */
#include "insight/trend/TrendSeriesBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvan {
namespace {

// Rounds down where plain division rounds towards zero: -1 over 1000 gives -1, not 0. Slots on
// either side of zero thus have the same width.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Halves round away from zero: 5 over 2 gives 3, -5 over 2 gives -3. A mean lies between its
// extremes, so it fits the narrow type.
int16_t RoundedMean(int64_t sum, int64_t count) {
  return static_cast<int16_t>(std::llround(static_cast<double>(sum) / static_cast<double>(count)));
}

// Gathers points into epoch-aligned slots, summing so the mean stays exact.
// Tracks the open slot's end so the common case is one comparison.
class SlotMerger {
 public:
  SlotMerger(int64_t slotMs, std::vector<TrendPoint>& out) : slotMs_(slotMs), out_(out) {}
  // No later entry closes the last slot, so the destructor does, also when a collecting loop
  // returns early. The output vector must outlive the merger.
  ~SlotMerger() { Flush(); }

  void Put(int64_t utcMs, int64_t sum, uint32_t count, int16_t min, int16_t max) {
    if (open_ && utcMs < slotEnd_) {
      sum_ += sum;
      current_.count += count;
      if (min < current_.min) current_.min = min;
      if (max > current_.max) current_.max = max;
      return;
    }
    // With slots of 1000, an entry at 2500 opens a slot ending at 3000: 2999 still joins it, 3000
    // starts the next.
    Flush();
    open_ = true;
    // Without merging every point closes its own slot.
    slotEnd_ = slotMs_ > 0 ? (FloorDiv(utcMs, slotMs_) + 1) * slotMs_ : utcMs;
    current_ = TrendPoint{utcMs, 0, min, max, count};
    sum_ = sum;
  }

 private:
  void Flush() {
    if (!open_) return;
    current_.value = current_.count == 1 ? static_cast<int16_t>(sum_) : RoundedMean(sum_, current_.count);
    out_.push_back(current_);
    open_ = false;
  }

  int64_t slotMs_;
  std::vector<TrendPoint>& out_;
  bool open_ = false;
  int64_t slotEnd_ = 0;
  int64_t sum_ = 0;
  TrendPoint current_;
};

}  // namespace

void TrendSeriesBuffer::Add(int64_t utcMs, int16_t value) {
  // The base may move only while nothing is held, as each bucket's time is reckoned from it. A
  // first answer at 25 300 sets it to 20 000.
  if (raw_.empty() && buckets_.empty() && coarse_.empty()) {
    baseMs_ = FloorDiv(utcMs, kCoarseMs) * kCoarseMs;
  }
  raw_.push_back(Raw{utcMs, value});
  // Folded now and not on thinning, so the ten-second buckets cover the recent answers too and
  // long views need no other source.
  Fold(coarse_, IndexOf(utcMs, kCoarseMs), value);
}

void TrendSeriesBuffer::Thin(int64_t cutMs, int64_t dropMs, size_t maxRaw) {
  // Taken from the front, so the buckets are filled in time order. With a cut at 2500, an answer
  // at 2100 is folded while one at 2700 of the same second stays raw.
  while (!raw_.empty() && (raw_.front().utcMs < cutMs || raw_.size() > maxRaw)) {
    Fold(buckets_, IndexOf(raw_.front().utcMs, kBucketMs), raw_.front().value);
    raw_.pop_front();
  }
  // A bucket goes only once its end is reached: the one from 4000 to 5000 stays at a `dropMs` of
  // 4999 and goes at 5000.
  while (!buckets_.empty() && StartOf(buckets_.front(), kBucketMs) + kBucketMs <= dropMs) {
    buckets_.pop_front();
  }
  while (!coarse_.empty() && StartOf(coarse_.front(), kCoarseMs) + kCoarseMs <= dropMs) {
    coarse_.pop_front();
  }
}

int32_t TrendSeriesBuffer::IndexOf(int64_t utcMs, int64_t sizeMs) const {
  // Counted from the base, 32 bits last about 68 years of one-second buckets.
  return static_cast<int32_t>(FloorDiv(utcMs - baseMs_, sizeMs));
}

int64_t TrendSeriesBuffer::StartOf(const Bucket& b, int64_t sizeMs) const {
  return baseMs_ + static_cast<int64_t>(b.index) * sizeMs;
}

void TrendSeriesBuffer::Fold(std::deque<Bucket>& into, int32_t index, int16_t value) {
  // Only the last bucket is looked at, which is enough while indexes never fall.
  if (into.empty() || into.back().index != index) {
    into.push_back(Bucket{index, value, value, value, 1});
    return;
  }
  Bucket& b = into.back();
  if (value < b.min) b.min = value;
  if (value > b.max) b.max = value;
  // A full bucket keeps its extremes but no longer moves its mean.
  if (b.count == std::numeric_limits<uint16_t>::max()) return;
  b.sum += value;
  ++b.count;
}

void TrendSeriesBuffer::Clear() {
  buckets_.clear();
  raw_.clear();
  coarse_.clear();
  // Clearing alone may keep the memory; this asks for it to be given back.
  buckets_.shrink_to_fit();
  raw_.shrink_to_fit();
  coarse_.shrink_to_fit();
}

// Index over the one-second buckets first, then the raw answers; `i` must be below Size().
int64_t TrendSeriesBuffer::TimeAt(size_t i) const {
  if (i < buckets_.size()) return StartOf(buckets_[i], kBucketMs);
  return raw_[i - buckets_.size()].utcMs;
}

// Binary search: entries before `lo` are earlier than `utcMs`, those from `hi` on are not. Gives
// Size() when all are earlier.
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

void TrendSeriesBuffer::Collect(int64_t fromMs, int64_t toMs, int64_t slotMs,
                                std::vector<TrendPoint>& out) const {
  if (slotMs >= kCoarseMs && slotMs % kCoarseMs == 0) return CollectCoarse(fromMs, toMs, slotMs, out);
  size_t i = FirstAtOrAfter(fromMs);
  if (i > 0) --i;  // the neighbour before the range (or the first point in it)
  SlotMerger merger(slotMs, out);
  // Straight through the deques: a day of buckets is over 400 000 entries.
  for (auto b = buckets_.begin() + static_cast<std::ptrdiff_t>(std::min(i, buckets_.size()));
       b != buckets_.end(); ++b) {
    const int64_t t = StartOf(*b, kBucketMs);
    // Put before the check, so the neighbour is included. It may merge into the last slot: with
    // slots of 2000 and an end at 5000, an entry at 5500 joins the slot from 4000.
    merger.Put(t, b->sum, b->count, b->min, b->max);
    if (t > toMs) return;  // the neighbour after the range
  }
  // A start among the buckets reads the raw answers from their first; with 3 buckets, a start of 5
  // skips two.
  const size_t firstRaw = i > buckets_.size() ? i - buckets_.size() : 0;
  for (auto r = raw_.begin() + static_cast<std::ptrdiff_t>(firstRaw); r != raw_.end(); ++r) {
    merger.Put(r->utcMs, r->value, 1, r->value, r->value);
    if (r->utcMs > toMs) return;
  }
}

void TrendSeriesBuffer::CollectCoarse(int64_t fromMs, int64_t toMs, int64_t slotMs,
                                      std::vector<TrendPoint>& out) const {
  auto b = std::partition_point(coarse_.begin(), coarse_.end(),
                                [&](const Bucket& c) { return StartOf(c, kCoarseMs) < fromMs; });
  // Steps back to the bucket that may cover `fromMs`: for 25 000 the search stops at 30 000, and
  // the bucket from 20 000 is the one needed.
  if (b != coarse_.begin()) --b;
  SlotMerger merger(slotMs, out);
  for (; b != coarse_.end(); ++b) {
    const int64_t t = StartOf(*b, kCoarseMs);
    merger.Put(t, b->sum, b->count, b->min, b->max);
    if (t > toMs) return;
  }
}

size_t TrendSeriesBuffer::BytesHeld() const {
  // A deque holds its entries in 512-byte blocks plus a map of block pointers.
  constexpr size_t kBlock = 512;
  // Rounds up and adds one block: 100 entries of 16 bytes count as 5 blocks, an empty deque as 1.
  const auto blocks = [](size_t n, size_t entry) { return (n * entry + kBlock - 1) / kBlock + 1; };
  const size_t b = blocks(buckets_.size(), sizeof(Bucket)) + blocks(raw_.size(), sizeof(Raw)) +
                   blocks(coarse_.size(), sizeof(Bucket));
  return b * (kBlock + sizeof(void*)) + sizeof(*this);
}

}  // namespace zelvan
