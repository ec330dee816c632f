// The trend curves of a console run: every decoded answer that carries a
// temperature, humidity or set-point adds to its curves, whether or not the
// trend window is open. Memory stays bounded: the last quarter hour is kept
// answer by answer, the rest of the day in one-second buckets (mean, min,
// max), anything older than a day is dropped. Fed on the line worker's
// thread, read by the window through snapshots; one mutex, held briefly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "transaction/AttemptSubscriber.h"
#include "insight/trend/TrendPoint.h"
#include "insight/trend/TrendSeriesBuffer.h"

namespace zelvan {

class TrendStore final : public AttemptSubscriber {
 public:
  // At least the 10 minutes of the shortest span, with room to pause.
  static constexpr int64_t kFullResolutionMs = 15 * 60 * 1000;
  // The longest span.
  static constexpr int64_t kRetainMs = 24LL * 3600 * 1000;
  // A guard should answers ever come faster than every 10 ms: the oldest
  // answers beyond it are folded early.
  static constexpr size_t kMaxRawPerSeries = kFullResolutionMs / 10;
  // A clock set back by more than this restarts the curves; a smaller step
  // back is taken as no time passing.
  static constexpr int64_t kBackStepMs = 2000;

  void OnAttempt(const AttemptRecord& /*record*/) override {}
  void OnDecoded(const DecodedAnswer& answer) override;
  // A port opened: BreakCurves at its time.
  void OnPort(const PortEvent& event) override;

  // Forgets every curve.
  void Clear();
  // The port was opened (again) at `utcMs`: what comes after is a new
  // stretch of every curve, however short the pause.
  void BreakCurves(int64_t utcMs);

  // Time of the newest answer kept; none before the first.
  std::optional<int64_t> NewestMs() const;
  // The curves over [fromMs, toMs]; with `maxPoints` > 0 each curve is
  // merged into about that many slots (for drawing), else it is whole (for
  // export).
  TrendSnapshot Snapshot(int64_t fromMs, int64_t toMs, size_t maxPoints = 0) const;

  struct Held {
    size_t rawPoints = 0;
    size_t buckets = 0;
    size_t bytes = 0;
  };
  Held Holding() const;

 private:
  TrendSeriesBuffer& Series(TrendSeries s) { return series_[static_cast<size_t>(s)]; }
  int64_t AcceptTime(int64_t utcMs);
  void ClearLocked();

  mutable std::mutex mutex_;
  std::array<TrendSeriesBuffer, kTrendSeriesCount> series_;
  std::optional<int64_t> newestMs_;
  std::deque<int64_t> breaks_;  // one a port opening, kept for a day
};

}  // namespace zelvan
