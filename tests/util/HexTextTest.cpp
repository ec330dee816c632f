// Hex as people type it, read once for the CLI, the simulator, the plan
// reader and the MQTT URL.
#include "util/HexText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zelvan {
namespace {

// An 0x or 0X prefix is not counted as a digit: "0x83" has two digits and is read, while "0x" has
// none and "0x123" has three.
TEST(HexText, AByteIsOneOrTwoDigitsOfEitherCaseWithAnOptional0x) {
  const struct {
    const char* text;
    bool ok;
    uint8_t value;
  } cases[] = {
      {"42", true, 0x42},  {"4d", true, 0x4D},   {"4D", true, 0x4D}, {"0x83", true, 0x83},
      {"0X0f", true, 0x0F}, {"7", true, 0x07},   {"ff", true, 0xFF}, {"", false, 0},
      {"0x", false, 0},     {"123", false, 0},   {"4g", false, 0},   {"-1", false, 0},
      {" 4", false, 0},     {"0x123", false, 0}, {"x4", false, 0},
  };
  for (const auto& c : cases) {
    // No row reads as 0x55, so the second check can tell a byte that was written from one that a
    // refusal left alone.
    uint8_t value = 0x55;
    EXPECT_EQ(ReadHexByte(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 0x55) << c.text;
  }
}

TEST(HexText, AListIsCommaSeparatedBytesWithNoEmptyItem) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadHexBytes("50,4f,0x51", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x50, 0x4F, 0x51}));
  // The vector still holds the three bytes read above, and only the refusal itself is checked
  // here. The blank in "50, 4f" is refused just as " 4" is for a single byte.
  for (const char* bad : {"", "50,", ",50", "50,,4f", "50;4f", "50, 4f"})
    EXPECT_FALSE(ReadHexBytes(bad, bytes)) << bad;
}

}  // namespace
}  // namespace zelvan
