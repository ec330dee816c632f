/*
 * Spreads an answer over the milliseconds its characters need on the line, and keeps the last due
 * time so the next answer starts no earlier.
 */
#include "tools/sim/LinePacer.h"

#include <algorithm>

namespace zelvan::sim {

std::vector<PacedChunk> LinePacer::Schedule(std::string_view bytes, int64_t readyMs, int baud) {
  const int64_t rate = EffectiveBaud(baud);
  const int64_t start = std::max(readyMs, lineFreeMs_);
  std::vector<PacedChunk> chunks;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Rounded up, so no character arrives before the wire could carry it.
    const int64_t bits = static_cast<int64_t>(i + 1) * kBitsPerChar * 1000;
    // At 115200 baud, 11 characters fall in the first millisecond and the 12th opens the next
    // chunk.
    const int64_t due = start + (bits + rate - 1) / rate;
    if (chunks.empty() || chunks.back().dueMs != due) chunks.push_back(PacedChunk{{}, due});
    chunks.back().bytes.push_back(bytes[i]);
  }
  if (!chunks.empty()) lineFreeMs_ = chunks.back().dueMs;
  return chunks;
}

}  // namespace zelvan::sim
