/*
 * Pins the small conversions behind the frames and the wait time against fixed values, with no
 * link or clock involved. The odd inputs matter as much as the usual ones, since they fix how
 * out-of-range characters and rates behave.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "transaction/CommProtocol.h"

namespace zelvan {
namespace {

TEST(ByteToHexPair, WritesUppercaseDigitsHighNibbleFirst) {
  // The high digit's character sits in the upper byte: 0x21 gives '2' (0x32), then '1' (0x31).
  const struct { uint8_t byte; uint16_t pair; } cases[] = {
      {0x00, 0x3030}, {0x21, 0x3231}, {0x7E, 0x3745}, {0xAB, 0x4142}, {0xFD, 0x4644}, {0xFF, 0x4646},
  };
  for (const auto& c : cases) EXPECT_EQ(ByteToHexPair(c.byte), c.pair) << +c.byte;
}

TEST(HexPairToByte, ReadsAnyCharacterWithoutRejecting) {
  // Results wrap to a byte: 'a' and 'b' make 42 * 16 + 43 = 715, or 0x2CB, leaving CB.
  const struct { char high, low; uint8_t value; } cases[] = {
      {'2', '1', 0x21}, {'F', 'D', 0xFD}, {'0', '0', 0x00}, {'F', 'F', 0xFF},
      // lowercase is no hex digit here: 'a' reads 42, 'b' 43
      {'a', 'b', 0xCB}, {' ', '0', 0x00}, {'0', ' ', 0xF0}, {'~', '\r', 0x4D},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HexPairToByte(c.high, c.low), c.value) << c.high << c.low;
}

TEST(HexPairToByte, InvertsByteToHexPair) {
  for (int b = 0; b < 256; ++b) {
    const uint16_t pair = ByteToHexPair(static_cast<uint8_t>(b));
    EXPECT_EQ(HexPairToByte(pair >> 8, pair & 0xFF), b);
  }
}

TEST(MakeLength, PutsLengthChecksumInTopNibble) {
  // The top nibble negates the sum of the other three: 0xFFF sums to 45, and -45 modulo 16 is 3.
  const struct { uint32_t lenid, length; } cases[] = {
      {0, 0x0000}, {2, 0xE002}, {6, 0xA006}, {12, 0x400C}, {14, 0x200E}, {26, 0x501A}, {34, 0xC022},
      {0xFFF, 0x3FFF},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeLength(c.lenid), c.length) << c.lenid;
}

TEST(Checksum, NegatesCharacterSumOverEightBitCount) {
  const char* text = "210160420000";
  const auto* chars = reinterpret_cast<const uint8_t*>(text);
  EXPECT_EQ(Checksum(chars, 12) & 0xFFFF, 0xFDB0u);
  EXPECT_EQ(Checksum(chars, 0), 0u);
  // Signed characters would add up to -3 instead of 765.
  const uint8_t high[3] = {0xFF, 0xFF, 0xFF};  // summed as unsigned
  EXPECT_EQ(Checksum(high, 3), 0u - 765u);
}

TEST(WaitTimeMs, DividesByBaudWithFloorOf500) {
  // Above the floor the values follow 1500000 / baud, so 1200 gives 1250; zero and negative rates
  // get the floor.
  const struct { int baud, ms; } cases[] = {
      {1200, 1250}, {2400, 625}, {4800, 500}, {9600, 500}, {19200, 500}, {3000, 500}, {2999, 500},
      {2000, 750},  {1, 1500000}, {0, 500},  {-9600, 500},
  };
  for (const auto& c : cases) EXPECT_EQ(WaitTimeMs(c.baud), c.ms) << c.baud;
}

}  // namespace
}  // namespace zelvan
