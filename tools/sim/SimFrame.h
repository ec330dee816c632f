// Frames as the unit sees them: requests checked and decoded, answers
// encoded, on the core's codec primitives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvan::sim {

// Longest request the unit collects; the console never sends more than 32
// characters, and the checksum count stays within its 8 bits.
inline constexpr size_t kMaxRequestChars = 128;
inline constexpr size_t kMinFrameChars = 18;

// Return codes of an answer.
inline constexpr uint8_t kRtnOk = 0x00;
inline constexpr uint8_t kRtnBadVersion = 0x01;
inline constexpr uint8_t kRtnBadLength = 0x03;
inline constexpr uint8_t kRtnUnknownCommand = 0x04;
inline constexpr uint8_t kRtnBadFormat = 0x05;
inline constexpr uint8_t kRtnBadValue = 0x06;

enum class FrameCheck {
  kOk,
  kTooShort,     // under 18 characters, or no SOI/EOI at the ends
  kTooLong,      // over kMaxRequestChars
  kNotHex,       // a character between SOI and EOI is no uppercase hex digit
  kBadChecksum,
};

struct Request {
  uint8_t ver = 0;
  uint8_t adr = 0;
  uint8_t cid1 = 0;
  uint8_t cid2 = 0;
  bool lengthOk = false;  // LENGTH matches the INFO characters received
  std::vector<uint8_t> info;
};

class SimFrame {
 public:
  static FrameCheck ParseRequest(std::string_view frame, Request& out);
  // INFO bytes sent as hex pairs.
  static std::string BuildAnswer(uint8_t adr, uint8_t rtn, const std::vector<uint8_t>& info);
  // INFO characters sent as they are (the 0x51 answer).
  static std::string BuildRawAnswer(uint8_t adr, uint8_t rtn, std::string_view chars);
  static bool IsUpperHex(uint8_t c);
};

}  // namespace zelvan::sim
