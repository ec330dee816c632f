// Times answers as a real line carries them, for --pace: each character
// takes 10 bit times (start, 8 data, stop), and the line carries one thing
// at a time, so an answer waits for the one before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvan::sim {

struct PacedChunk {
  std::string bytes;
  int64_t dueMs;  // when its last character has crossed the line
};

class LinePacer {
 public:
  // What a port reports before a client sets a rate, or for B0.
  static constexpr int kFallbackBaud = 9600;
  static constexpr int kBitsPerChar = 10;

  // `bytes` split into chunks, each due once its characters have crossed a
  // line of `baud` (kFallbackBaud when not positive) starting at `readyMs`
  // or when the line is free, whichever is later. At most one chunk per
  // millisecond, so the serving loop sleeps between them.
  std::vector<PacedChunk> Schedule(std::string_view bytes, int64_t readyMs, int baud);
  // When the last byte scheduled so far is through.
  int64_t LineFreeMs() const { return lineFreeMs_; }

  static int EffectiveBaud(int baud) { return baud > 0 ? baud : kFallbackBaud; }

 private:
  int64_t lineFreeMs_ = INT64_MIN;
};

}  // namespace zelvan::sim
