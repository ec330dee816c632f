#include "protocol/FrameScanner.h"

#include <cstddef>

namespace zelvan {

bool FrameScanner::Push(uint8_t byte) {
  if (complete_) Reset();
  if (length_ == 0) {
    if (byte == kSoi) frame_[length_++] = byte;  // anything else is noise
    return false;
  }
  frame_[static_cast<std::size_t>(length_++)] = byte;
  if (byte == kEoi) return complete_ = true;
  if (length_ == kCollectBufferSize) length_ = 0;  // no end within the buffer
  return false;
}

}  // namespace zelvan
