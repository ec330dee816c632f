// Takes a Telnet stream apart: the data (with IAC IAC back to one 0xFF)
// from the commands among it. State carries over between reads, so a
// command split across two of them is still read whole. Whatever the
// server sends, nothing is read or written out of bounds: an overlong
// subnegotiation is cut at kMaxSub bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelvan {

struct TelnetCommand {
  uint8_t verb = 0;    // kWill, kWont, kDo, kDont or kSb
  uint8_t option = 0;
  // kSb: the subnegotiation's bytes after the option, unescaped.
  static constexpr int kMaxSub = 16;
  std::array<uint8_t, kMaxSub> sub{};
  int subLength = 0;
};

class TelnetReader {
 public:
  // Moves the data in `bytes` to its front and returns its length; the
  // commands completed on the way are appended to `commands`.
  int32_t Feed(uint8_t* bytes, int32_t n, std::vector<TelnetCommand>& commands);
  void Reset() { state_ = State::kData; }

 private:
  enum class State { kData, kIac, kOption, kSubOption, kSub, kSubIac };
  void SubByte(uint8_t b);

  State state_ = State::kData;
  TelnetCommand pending_;
};

}  // namespace zelvan
