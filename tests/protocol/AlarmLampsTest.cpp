// The alarm lamps' labels, and which are grey.
#include "protocol/AlarmLamps.h"

#include <gtest/gtest.h>

namespace zelvan {
namespace {

TEST(AlarmLamps, GreyEntriesAreShortCyclingCommFaultAndCoilFrozen) {
  EXPECT_STREQ(AlarmLabel(8), "短周期");
  EXPECT_STREQ(AlarmLabel(14), "通讯故障");
  EXPECT_STREQ(AlarmLabel(15), "盘管冻结");
  int grey = 0;
  for (int entry = 0; entry <= 25; ++entry) grey += IsGreyAlarm(entry);
  EXPECT_EQ(grey, 3);
  EXPECT_STREQ(AlarmLabel(0), "");
  EXPECT_STREQ(AlarmLabel(25), "");
}

}  // namespace
}  // namespace zelvan
