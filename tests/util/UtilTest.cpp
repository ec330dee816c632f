/*
 * Checks the clock helpers and the GBK text helpers, each test on its own with no shared state.
 */
#include <gtest/gtest.h>

#include "util/GbkText.h"
#include "util/UtcClock.h"

namespace zelvan {
namespace {

TEST(ShiftToConsoleZone, MovesOnlyTheHour) {
  // The hour is (hour + 8) modulo 24: 15 gives 23, the last without a wrap, and 16 gives 0. On 31
  // December a carried day would show in the day, month and year at once.
  const struct { int hour, shifted; } cases[] = {{0, 8}, {3, 11}, {15, 23}, {16, 0}, {20, 4}, {23, 7}};
  for (const auto& c : cases) {
    const UtcTime t = ShiftToConsoleZone(UtcTime{2012, 12, 31, c.hour, 58, 59});
    EXPECT_EQ(t.hour, c.shifted) << c.hour;
    EXPECT_EQ(t.year, 2012);  // the date is not carried into the next day
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.minute, 58);
    EXPECT_EQ(t.second, 59);
  }
}

TEST(SystemUtcClock, GivesFieldsInRange) {
  const UtcTime t = SystemUtcClock().Now();
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59);
  // 60 is allowed for a leap second.
  EXPECT_TRUE(t.second >= 0 && t.second <= 60);
}

TEST(GbkText, UntilNulEndsAtFirstNul) {
  // The length is passed because a view made from the bare literal would already end at the first
  // NUL.
  EXPECT_EQ(UntilNul(std::string_view("ABCD\0\0xy", 8)), "ABCD");
  EXPECT_EQ(UntilNul("plain"), "plain");
  EXPECT_EQ(UntilNul(std::string_view("\0a", 2)), "");
}

TEST(GbkText, ConvertsGbkAndMarksBrokenSequences) {
  // Each broken sequence becomes U+FFFD, the bytes EF BF BD. Literals are split before a letter
  // such as "A" because a hex escape would take it in as another digit. An embedded NUL is kept,
  // unlike in UntilNul.
  const struct { std::string gbk; std::string utf8; } cases[] = {
      {"ABC 1.2", "ABC 1.2"},
      {"\xD6\xD0\xCE\xC4", "中文"},
      {"\xB3\xA7\xBC\xD2" "A", "厂家A"},
      {"A\xD6", "A\xEF\xBF\xBD"},             // cut-off lead byte at the end
      {"\xFF" "B", "\xEF\xBF\xBD" "B"},       // not GBK at all
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
}

TEST(GbkText, Cp936LengthCountsNonAsciiAsTwo) {
  // "(命令一致)" has four characters of two bytes and two brackets, so 10; a line end counts as two,
  // one each for \r and \n.
  const struct { const char* utf8; int length; } cases[] = {
      {"", 0}, {"abc", 3}, {"中文", 4}, {"(命令一致)", 10}, {"(没有收到有效数据)", 18}, {"Rx:中\r\n", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp936Length(c.utf8), c.length) << c.utf8;
}

}  // namespace
}  // namespace zelvan
