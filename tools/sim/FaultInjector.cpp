#include "tools/sim/FaultInjector.h"

#include <string_view>

#include "protocol/FrameCodec.h"
#include "tools/sim/SimFrame.h"

namespace zelvan::sim {

namespace {
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr size_t kInfoStart = 13;
}  // namespace

double FaultInjector::Uniform() { return static_cast<double>(random_()) / 4294967296.0; }

void FaultInjector::Corrupt(std::string& frame, uint32_t posDraw, uint32_t charDraw) {
  // Somewhere from the first INFO character to the last CHKSUM character,
  // so the frame stays whole and only its checksum fails.
  const size_t span = frame.size() - 1 - kInfoStart;
  const size_t pos = kInfoStart + posDraw % span;
  const size_t old = kHexDigits.find(frame[pos]);
  const size_t pick = old == std::string_view::npos ? charDraw % 16 : (old + 1 + charDraw % 15) % 16;
  frame[pos] = kHexDigits[pick];
}

Delivery FaultInjector::Shape(std::string answer) {
  // The same number of draws for every answer, so one fault's rate does not
  // move the pattern of the others.
  const bool drop = Uniform() < rates_.drop;
  const bool corrupt = Uniform() < rates_.corrupt;
  const bool noise = Uniform() < rates_.noise;
  const bool split = Uniform() < rates_.split;
  const uint32_t posDraw = random_();
  const uint32_t charDraw = random_();
  const int noiseCount = 1 + static_cast<int>(random_() % kMaxNoise);
  std::string noiseBytes;
  for (int i = 0; i < kMaxNoise; ++i) {
    auto b = static_cast<uint8_t>(random_() % 255);
    if (b >= kSoi) ++b;  // anything but SOI
    if (i < noiseCount) noiseBytes.push_back(static_cast<char>(b));
  }
  const uint32_t splitDraw = random_();
  const int gapMs = 1 + static_cast<int>(random_() % kMaxGapMs);

  Delivery d;
  if (drop || answer.size() < kMinFrameChars) {
    d.dropped = true;
    return d;
  }
  if (corrupt) Corrupt(answer, posDraw, charDraw);
  d.corrupted = corrupt;
  if (split) {
    const size_t at = 1 + splitDraw % (answer.size() - 1);
    d.second = answer.substr(at);
    d.gapMs = gapMs;
    answer.resize(at);
  }
  if (noise) {
    d.noiseBytes = noiseBytes.size();
    answer.insert(0, noiseBytes);
  }
  d.first = std::move(answer);
  return d;
}

}  // namespace zelvan::sim
