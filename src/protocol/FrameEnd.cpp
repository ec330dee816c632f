#include "protocol/FrameEnd.h"

#include "protocol/FrameCodec.h"
#include "util/HexText.h"

namespace zelvan {

namespace {
constexpr int32_t kLengthAt = 9;  // LENGTH's four characters follow SOI and eight more
constexpr int32_t kHeaderChars = kLengthAt + 4;
}  // namespace

bool HoldsFrame(std::span<const uint8_t> held) {
  bool started = false;
  for (const uint8_t byte : held) {
    if (byte == kSoi) started = true;
    if (started && byte == kEoi) return true;
  }
  return false;
}

int32_t CharsToFrameEnd(std::span<const uint8_t> held) {
  if (held.empty() || HoldsFrame(held)) return 0;
  int32_t start = -1;  // the last start byte: one before it began a frame that broke off
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i] == kSoi) start = static_cast<int32_t>(i);
  }
  if (start < 0) return -1;
  const int32_t have = static_cast<int32_t>(held.size()) - start;
  if (have < kHeaderChars) return kMinFrameLength - have;
  // LENGTH: a checksum nibble, then LENID (the INFO characters) in three.
  int sum = 0;
  int32_t lenid = 0;
  for (int32_t k = 0; k < 4; ++k) {
    const int nibble = HexDigitValue(static_cast<char>(held[static_cast<size_t>(start + kLengthAt + k)]));
    if (nibble < 0) return -1;
    sum += nibble;
    if (k > 0) lenid = lenid * 16 + nibble;
  }
  const int32_t left = kMinFrameLength + lenid - have;
  return (sum & 0x0F) != 0 || left <= 0 ? -1 : left;
}

int32_t FrameCharsToGo(std::span<const uint8_t> held) {
  return held.empty() ? kMinFrameLength : CharsToFrameEnd(held);
}

}  // namespace zelvan
