#include "protocol/FrameEnd.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace zelvan {
namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(FrameEnd, AFrameIsHeldOnlyFromAStartByteToALaterEndByte) {
  const struct { const char* bytes; bool frame; } cases[] = {
      {"", false},          {"~2101", false},   {"~2101\r", true},     {"noise~21\r", true},
      {"\r~2101", false},   {"ab\rcd", false},  {"~~\r", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HoldsFrame(Bytes(c.bytes)), c.frame) << c.bytes;
}

// A 30-character answer: LENGTH 400C says 12 INFO characters (C), with
// its checksum nibble (4) making the four nibbles sum to 0 mod 16.
constexpr const char* kAnswer30 = "~21016000400C00FD0226FFDDFAD7\r";

// FrameCharsToGo, the rule a wait is handed, is CharsToFrameEnd but
// for nothing held: the whole shortest frame is still to come.
TEST(FrameEnd, CharsToFrameEndComeFromTheHeaderOrTheShortestFrame) {
  const struct {
    std::string bytes;
    int32_t left;
    int32_t toGo;
  } cases[] = {
      {"", 0, 18},
      {kAnswer30, 0, 0},                       // whole: nothing to wait for
      {"~", 17, 17},                           // the shortest frame's rest
      {"~2101", 13, 13},
      {"~21016000400C", 17, 17},               // header in: its length rules
      {"~21016000400C00FD", 13, 13},
      {"~21016000400c", 17, 17},               // lower-case hex
      {"~2101~21016000400C", 17, 17},          // a frame broken off, a new one
      {"ab~21016000400C", 17, 17},             // noise before it
      {"~21016000500C", -1, -1},               // LENGTH's checksum nibble wrong
      {"~210160004G0C", -1, -1},               // not hex
      {"~21016000400C00FD0226FFDDFAD7X", -1, -1},  // longer than it says, no end
      {"abc", -1, -1},                         // no start at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharsToFrameEnd(Bytes(c.bytes)), c.left) << c.bytes;
    EXPECT_EQ(FrameCharsToGo(Bytes(c.bytes)), c.toGo) << c.bytes;
  }
}

}  // namespace
}  // namespace zelvan
