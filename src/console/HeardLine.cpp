#include "console/HeardLine.h"

#include <algorithm>
#include <array>

#include "util/SteadyMs.h"

namespace zelvan {

void HeardLine::Begin(int waitMs) {
  pairer_ = std::make_unique<HeardPairer>(records_, waitMs);
  scanners_.clear();
}

int64_t HeardLine::UtcMinusSteady() const { return utc_.NowMs() - SteadyMs(); }

void HeardLine::Take(const std::vector<Link*>& links) {
  if (!pairer_) return;
  if (scanners_.size() < links.size()) scanners_.resize(links.size());
  frames_.clear();
  std::array<uint8_t, RxRingBuffer::kStorage> bytes{};
  std::array<int64_t, RxRingBuffer::kStorage> arrivals{};
  for (size_t i = 0; i < links.size(); ++i) {
    links[i]->TakeArrived();
    // Bounded: at most what the buffer held now and twice over, so a line
    // that never goes quiet still lets the worker's other jobs run.
    for (int round = 0; round < 3; ++round) {
      const int32_t n = links[i]->Received().Read(bytes.data(), static_cast<int32_t>(bytes.size()), arrivals.data());
      if (n <= 0) break;
      scanners_[i].Push(bytes.data(), arrivals.data(), n, frames_);
      bytes_.fetch_add(static_cast<uint64_t>(n));
      if (round == 0) links[i]->TakeArrived();
    }
  }
  // Two directions heard apart are one line again in the order things came.
  std::stable_sort(frames_.begin(), frames_.end(),
                   [](const HeardFrameBytes& a, const HeardFrameBytes& b) { return a.eoiMs < b.eoiMs; });
  const int64_t offset = UtcMinusSteady();
  for (const HeardFrameBytes& frame : frames_) pairer_->Take(frame, offset);
  pairer_->Advance(SteadyMs(), offset);
}

void HeardLine::Finish() {
  if (!pairer_) return;
  pairer_->Finish(SteadyMs(), UtcMinusSteady());
  pairer_.reset();
}

}  // namespace zelvan
