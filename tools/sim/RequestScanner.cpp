#include "tools/sim/RequestScanner.h"

#include "protocol/FrameCodec.h"

namespace zelvan::sim {

void RequestScanner::Feed(const uint8_t* data, size_t n, std::vector<std::string>& frames) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = data[i];
    if (b == kSoi) {
      // A request never carries SOI inside, so a new one means the frame
      // under way was cut off: start again here.
      pending_.assign(1, static_cast<char>(b));
      inFrame_ = true;
      continue;
    }
    if (!inFrame_) continue;
    pending_.push_back(static_cast<char>(b));
    if (b == kEoi) {
      frames.push_back(pending_);
    } else if (pending_.size() < maxFrame_) {
      continue;
    }
    // Complete, or too long to be a request: wait for the next SOI.
    inFrame_ = false;
    pending_.clear();
  }
}

}  // namespace zelvan::sim
