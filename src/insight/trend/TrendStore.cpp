/*
 * Feeds the curves from decoded answers and hands out copies of them, all under one mutex. An
 * answer is filtered by command, given a time that never runs behind the newest, added to its
 * curves, and then every curve is thinned. Port openings are kept beside the curves as break times
 * and copied into each snapshot.
 */
#include "insight/trend/TrendStore.h"

#include <algorithm>

namespace zelvan {
namespace {

constexpr uint8_t kAnalogAnswer = 0x42;
constexpr uint8_t kSystemParameterAnswer = 0x47;

}  // namespace

void TrendStore::OnDecoded(const DecodedAnswer& answer) {
  // DeviceData holds every value last decoded; only the answer's own ones
  // are new.
  if (answer.command != kAnalogAnswer && answer.command != kSystemParameterAnswer) return;
  const DeviceData& d = answer.data;
  std::lock_guard lock(mutex_);
  // Must come before the adds: it may clear every curve, and it gives the time they are stored
  // under.
  const int64_t t = AcceptTime(answer.utcMs);
  if (answer.command == kAnalogAnswer) {
    Series(TrendSeries::kIndoorTemp).Add(t, d.indoorTemp);
    Series(TrendSeries::kIndoorHumidity).Add(t, d.indoorHumidity);
    Series(TrendSeries::kOutdoorTemp).Add(t, d.outdoorTemp);
  } else {
    Series(TrendSeries::kTempSetpoint).Add(t, d.tempSetpoint);
    Series(TrendSeries::kHumiditySetpoint).Add(t, d.humiditySetpoint);
  }
  // Thins the curves this answer did not touch as well, so one whose answers have stopped still
  // ages.
  for (TrendSeriesBuffer& s : series_) s.Thin(t - kFullResolutionMs, t - kRetainMs, kMaxRawPerSeries);
}

// Call with the mutex held. With the newest at 10 000, an answer at 8000 is stored as 10 000,
// while one at 7000 clears everything and starts anew at 7000.
int64_t TrendStore::AcceptTime(int64_t utcMs) {
  if (newestMs_ && utcMs < *newestMs_) {
    if (*newestMs_ - utcMs > kBackStepMs) {
      ClearLocked();
    } else {
      utcMs = *newestMs_;
    }
  }
  newestMs_ = utcMs;
  return utcMs;
}

void TrendStore::Clear() {
  std::lock_guard lock(mutex_);
  ClearLocked();
}

// For callers already holding the mutex, which cannot be locked twice by one thread.
void TrendStore::ClearLocked() {
  for (TrendSeriesBuffer& s : series_) s.Clear();
  newestMs_.reset();
  breaks_.clear();
}

void TrendStore::OnPort(const PortEvent& event) {
  if (event.change == PortChange::kOpened) BreakCurves(event.utcMs);
}

void TrendStore::BreakCurves(int64_t utcMs) {
  std::lock_guard lock(mutex_);
  while (!breaks_.empty() && (breaks_.front() < utcMs - kRetainMs || breaks_.front() > utcMs))
    breaks_.pop_front();  // gone from view, or ahead of a clock set back
  breaks_.push_back(utcMs);
}

std::optional<int64_t> TrendStore::NewestMs() const {
  std::lock_guard lock(mutex_);
  return newestMs_;
}

TrendSnapshot TrendStore::Snapshot(int64_t fromMs, int64_t toMs, size_t maxPoints) const {
  TrendSnapshot snap;
  snap.fromMs = fromMs;
  // A reversed range shrinks to its start, so the width is never negative.
  snap.toMs = std::max(fromMs, toMs);
  if (maxPoints > 0) {
    const int64_t width = snap.toMs - snap.fromMs;
    const auto slots = static_cast<int64_t>(maxPoints);
    // Rounded up so the slots span the whole width, and at least 1, because 0 would mean no
    // merging.
    snap.slotMs = std::max<int64_t>(1, (width + slots - 1) / slots);
    // Slots of ten seconds or more are rounded up to whole ten-second
    // buckets, so a day's view merges 8 640 of them, not 86 400 seconds.
    constexpr int64_t kCoarse = TrendSeriesBuffer::kCoarseMs;
    // A day over 1000 points gives 86 400 ms, rounded up to 90 000. Exactly ten seconds needs no
    // rounding.
    if (snap.slotMs > kCoarse) snap.slotMs = (snap.slotMs + kCoarse - 1) / kCoarse * kCoarse;
  }
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < kTrendSeriesCount; ++i) {
    series_[i].Collect(snap.fromMs, snap.toMs, snap.slotMs, snap.series[i]);
  }
  // All breaks held are copied, including those outside the range.
  snap.breaks.assign(breaks_.begin(), breaks_.end());
  return snap;
}

TrendStore::Held TrendStore::Holding() const {
  std::lock_guard lock(mutex_);
  Held held;
  held.bytes = sizeof(*this);
  for (const TrendSeriesBuffer& s : series_) {
    held.rawPoints += s.RawCount();
    held.buckets += s.BucketCount();
    held.bytes += s.BytesHeld();
  }
  return held;
}

}  // namespace zelvan
