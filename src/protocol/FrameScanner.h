// Finds the first complete frame in a stream of received bytes, one byte at
// a time: noise before a 0x7E is skipped, and a frame with no 0x0D within
// the collection buffer is abandoned so the scan goes on after it.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/FrameCodec.h"

namespace zelvan {

class FrameScanner {
 public:
  // Takes the next byte; true when it ended a frame (see Frame/Length,
  // valid until the next Push).
  bool Push(uint8_t byte);
  // Forgets a frame begun: one cut short by the end of the bytes at hand.
  void Reset() {
    length_ = 0;
    complete_ = false;
  }
  const uint8_t* Frame() const { return frame_.data(); }
  int Length() const { return length_; }

 private:
  std::array<uint8_t, kCollectBufferSize> frame_{};
  int length_ = 0;  // bytes of the frame under way (0: looking for SOI)
  bool complete_ = false;
};

}  // namespace zelvan
