#include "console/HeardLine.h"

#include <algorithm>
#include <array>

#include "protocol/FrameCodec.h"
#include "util/SteadyMs.h"

namespace zelvan {

namespace {
bool IsAnswer(const HeardFrameBytes& f) {
  return !f.chars.empty() && !CarriesCommand(f.chars.data(), static_cast<int>(f.chars.size()));
}
}  // namespace

void HeardLine::Begin(int waitMs) {
  pairer_ = std::make_unique<HeardPairer>(records_, waitMs);
  scanners_.clear();
}

int64_t HeardLine::UtcMinusSteady() const { return utc_.NowMs() - SteadyMs(); }

void HeardLine::Take(const std::vector<Link*>& links, int rounds) {
  if (!pairer_) return;
  if (scanners_.size() < links.size()) scanners_.resize(links.size());
  frames_.assign(links.size(), {});
  std::array<uint8_t, RxRingBuffer::kStorage> bytes{};
  std::array<int64_t, RxRingBuffer::kStorage> arrivals{};
  for (size_t i = 0; i < links.size(); ++i) {
    links[i]->TakeArrived();
    // Bounded, so a line that never goes quiet still lets the worker's
    // other jobs run.
    for (int round = 0; round < rounds; ++round) {
      const int32_t n = links[i]->Received().Read(bytes.data(), static_cast<int32_t>(bytes.size()), arrivals.data());
      if (n <= 0) break;
      scanners_[i].Push(bytes.data(), arrivals.data(), n, frames_[i]);
      bytes_.fetch_add(static_cast<uint64_t>(n));
      links[i]->TakeArrived();
    }
  }
  Merge();
  pairer_->Advance(SteadyMs(), UtcMinusSteady());
}

// Two directions heard apart are one line again in the order things came.
// Arrivals are stamped as they are read, the second direction a slice
// late at most: a master's next request may seem to come with (or just
// before) the answer before it. While a request waits for its answer, an
// answer within the tolerance of a request came first.
void HeardLine::Merge() {
  const int64_t offset = UtcMinusSteady();
  std::vector<size_t> next(frames_.size(), 0);
  for (;;) {
    size_t pick = frames_.size();
    for (size_t i = 0; i < frames_.size(); ++i) {
      if (next[i] >= frames_[i].size()) continue;
      const HeardFrameBytes& f = frames_[i][next[i]];
      if (pick == frames_.size()) {
        pick = i;
        continue;
      }
      const HeardFrameBytes& best = frames_[pick][next[pick]];
      const bool tie = f.eoiMs - best.eoiMs <= kMergeToleranceMs && best.eoiMs - f.eoiMs <= kMergeToleranceMs;
      const bool fAnswers = IsAnswer(f);
      if (tie && pairer_->AwaitsAnswer() && fAnswers != IsAnswer(best)) {
        if (fAnswers) pick = i;
        continue;
      }
      if (f.eoiMs < best.eoiMs) pick = i;
    }
    if (pick == frames_.size()) return;
    pairer_->Take(frames_[pick][next[pick]++], offset);
  }
}

void HeardLine::Finish() {
  if (!pairer_) return;
  const int64_t now = SteadyMs();
  frames_.assign(scanners_.size(), {});
  for (size_t i = 0; i < scanners_.size(); ++i) scanners_[i].Finish(now, frames_[i]);
  Merge();
  pairer_->Finish(now, UtcMinusSteady());
  pairer_.reset();
}

}  // namespace zelvan
