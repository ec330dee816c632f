// How many INFO characters each command's answer carries.
#include "protocol/AnswerInfoLength.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ios>

namespace zelvan {
namespace {

TEST(AnswerInfoLength, EachCommandExpectsWhatItsDecoderReads) {
  const struct { uint8_t cid2; int chars; } cases[] = {
      {0x42, 12}, {0x43, 2}, {0x45, 0}, {0x47, 26}, {0x49, 0}, {0x4D, 14},
      {0x4E, 0},  {0x4F, 0}, {0x50, 0}, {0x51, 34}, {0x82, 12}, {0x83, 4}};
  // Any answer has 18 characters around its INFO: SOI, four two-digit fields, LENGTH, checksum and
  // EOI. So 0x42 fits at 18 + 12 = 30 and fails at 32, one hex pair more.
  for (const auto& c : cases) {
    EXPECT_EQ(ExpectedAnswerInfoChars(c.cid2), c.chars) << std::hex << +c.cid2;
    EXPECT_TRUE(AnswerInfoFits(c.cid2, 18 + static_cast<size_t>(c.chars)));
    EXPECT_FALSE(AnswerInfoFits(c.cid2, 20 + static_cast<size_t>(c.chars)));
  }
  // An unlisted code gives -1, and a 40-character frame still fits.
  EXPECT_EQ(ExpectedAnswerInfoChars(0x99), -1);
  EXPECT_TRUE(AnswerInfoFits(0x99, 40));
}

}  // namespace
}  // namespace zelvan
