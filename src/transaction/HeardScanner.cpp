#include "transaction/HeardScanner.h"

#include "protocol/FrameCodec.h"

namespace zelvan {

void HeardScanner::Push(const uint8_t* bytes, const int64_t* arrivalMs, int n,
                        std::vector<HeardFrameBytes>& out) {
  for (int i = 0; i < n; ++i) {
    ++pending_;
    ++total_;
    // SOI never stands inside a frame (its fields are hex digits): a frame
    // cut short is noise, and the new one begins here.
    if (bytes[i] == kSoi && scanner_.Length() > 0) scanner_.Reset();
    if (scanner_.Push(bytes[i])) {
      HeardFrameBytes frame;
      frame.chars.assign(scanner_.Frame(), scanner_.Frame() + scanner_.Length());
      frame.eoiMs = arrivalMs != nullptr ? arrivalMs[i] : 0;
      frame.noiseBytes = pending_ - scanner_.Length();
      pending_ = 0;
      out.push_back(std::move(frame));
      continue;
    }
    // Noise alone, handed on in chunks: the frame under way stays pending.
    if (PendingNoise() >= kNoiseChunk) {
      HeardFrameBytes noise;
      noise.eoiMs = arrivalMs != nullptr ? arrivalMs[i] : 0;
      noise.noiseBytes = PendingNoise();
      pending_ = scanner_.Length();
      out.push_back(std::move(noise));
    }
  }
}

void HeardScanner::Finish(int64_t atMs, std::vector<HeardFrameBytes>& out) {
  if (pending_ > 0) {
    HeardFrameBytes noise;
    noise.eoiMs = atMs;
    noise.noiseBytes = pending_;
    out.push_back(std::move(noise));
  }
  pending_ = 0;
  scanner_.Reset();
}

}  // namespace zelvan
