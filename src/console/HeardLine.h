// The listening side of the console: the bytes each read-only link holds
// cut into frames (one scanner per direction heard), merged by the time
// their last byte came and handed to the pairer, whose records go into the
// console's stream. On the line worker only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/Link.h"
#include "transaction/AttemptSubscriber.h"
#include "transaction/HeardPairer.h"
#include "transaction/HeardScanner.h"
#include "util/UtcClock.h"

namespace zelvan {

class HeardLine {
 public:
  // Two directions' stamps this close are told apart by what is awaited.
  static constexpr int kMergeToleranceMs = 20;

  HeardLine(AttemptSubscriber& records, const UtcClock& utc) : records_(records), utc_(utc) {}

  // Listening begins anew: `waitMs` is the foreign master's wait.
  void Begin(int waitMs);
  bool Active() const { return pairer_ != nullptr; }
  // Takes what `links` hold (index i is the i-th direction), at most
  // `rounds` times what a ring buffer holds from each, and lets the pairer
  // know how far time has come.
  void Take(const std::vector<Link*>& links, int rounds = 3);
  // What is still open is settled; listening is over until Begin.
  void Finish();
  // Since the console began, from any thread.
  uint64_t BytesHeard() const { return bytes_.load(); }

 private:
  int64_t UtcMinusSteady() const;

  AttemptSubscriber& records_;
  const UtcClock& utc_;
  std::unique_ptr<HeardPairer> pairer_;
  std::vector<HeardScanner> scanners_;
  // Frames of each direction in arrival order, and where the merge is.
  std::vector<std::vector<HeardFrameBytes>> frames_;
  void Merge();
  std::atomic<uint64_t> bytes_{0};
};

}  // namespace zelvan
