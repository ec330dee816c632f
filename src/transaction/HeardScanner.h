// One direction of a line being listened to, cut into frames: the bytes
// as they came, each with its arrival time, in; whole frames and the noise
// between them out. A frame with no end within the scanner's buffer is
// noise too, and so is one cut short by the next SOI, so a line that never stops talking costs bounded memory.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/FrameScanner.h"

namespace zelvan {

struct HeardFrameBytes {
  std::vector<uint8_t> chars;  // SOI to EOI
  int64_t eoiMs = 0;           // steady ms the last byte came
  // Bytes that were no frame's, just before this one (or, in a noise-only
  // entry, the whole entry; chars is then empty).
  int noiseBytes = 0;
};

class HeardScanner {
 public:
  // Noise is handed on once this much has piled up without a frame.
  static constexpr int kNoiseChunk = 1000;

  // Appends to `out` what `bytes` completed, in order.
  void Push(const uint8_t* bytes, const int64_t* arrivalMs, int n, std::vector<HeardFrameBytes>& out);
  // The end of listening: whatever is pending, a frame begun included, is
  // noise (appended to `out` when there is any).
  void Finish(int64_t atMs, std::vector<HeardFrameBytes>& out);
  // Bytes taken since the last frame that are not part of a frame under way.
  int PendingNoise() const { return pending_ - scanner_.Length(); }
  uint64_t Bytes() const { return total_; }

 private:
  FrameScanner scanner_;
  int pending_ = 0;  // bytes pushed since the last frame or noise entry
  uint64_t total_ = 0;
};

}  // namespace zelvan
