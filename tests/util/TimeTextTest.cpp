// The stamps of the logs and recordings: ISO UTC, and the console's
// UTC+8 clock.
#include "util/TimeText.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zelvan {
namespace {

// 2012-07-09 03:15:42.123 UTC
constexpr int64_t kT0 = 1341803742123;

TEST(TimeText, IsoUtcAndTheConsolesUtcPlusEightStamp) {
  EXPECT_EQ(IsoUtcText(kT0), "2012-07-09T03:15:42.123Z");
  EXPECT_EQ(ConsoleStampText(kT0), "11:15:42");
  EXPECT_EQ(FolderStampText(kT0), "20120709T031542Z");
  // 20:05:00.007 UTC: the hour wraps, the date stays the UTC date as in the logs
  const int64_t evening = kT0 - (3 * 3600 + 15 * 60 + 42) * 1000LL - 123 + (20 * 3600 + 5 * 60) * 1000LL + 7;
  EXPECT_EQ(IsoUtcText(evening), "2012-07-09T20:05:00.007Z");
  EXPECT_EQ(ConsoleStampText(evening), "04:05:00");
  // With its date, the next day at UTC+8: a list spanning midnight reads in order.
  EXPECT_EQ(ConsoleDateTimeText(kT0), "2012-07-09 11:15:42");
  EXPECT_EQ(ConsoleDateTimeText(evening), "2012-07-10 04:05:00");
  EXPECT_EQ(IsoUtcText(-1), "1969-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace zelvan
