/*
 * Checks how a UTC time becomes the clock defaults of the settings, first on SettingValues itself
 * and then through the DeviceRecords constructor. Only the hour is shifted, by eight modulo 24;
 * the other fields are copied, and the setpoints must not change.
 */
#include "protocol/DeviceRecords.h"

#include <gtest/gtest.h>

namespace zelvan {
namespace {

TEST(SettingValues, ClockDefaultsAreUtcDateWithHourMovedToUtcPlus8) {
  // At 20 the sum 28 wraps to 4, and at 16 it is exactly 24 and gives 0, the edge of the wrap.
  const struct { UtcTime utc; int hour; } cases[] = {
      {{2012, 7, 9, 3, 15, 42}, 11},
      {{2012, 7, 9, 20, 5, 0}, 4},   // the hour wraps, the date stays UTC
      {{2012, 12, 31, 16, 0, 0}, 0},
      {{2012, 1, 1, 23, 59, 59}, 7},
  };
  for (const auto& c : cases) {
    const SettingValues s(c.utc);
    EXPECT_EQ(s.year, c.utc.year);
    EXPECT_EQ(s.month, c.utc.month);
    EXPECT_EQ(s.day, c.utc.day);
    EXPECT_EQ(s.hour, c.hour) << c.utc.hour;
    EXPECT_EQ(s.minute, c.utc.minute);
    EXPECT_EQ(s.second, c.utc.second);
  }
}

TEST(SettingValues, ClockConstructionKeepsSetpointDefaults) {
  const SettingValues s(UtcTime{2012, 7, 9, 3, 15, 42});
  EXPECT_EQ(s.tempSetpoint, 24);
  EXPECT_EQ(s.humiditySetpoint, 20);
  EXPECT_EQ(s.tempDeviation, 0);
  EXPECT_EQ(s.humidityDeviation, 0);
  EXPECT_EQ(s.tempDeadband, 0);
  EXPECT_EQ(s.humidityDeadband, 0);
}

TEST(SettingValues, SetClockLeavesSetpointsAlone) {
  SettingValues s;
  // 30 differs from the default of 24, so a SetClock that reset the setpoints would be noticed.
  s.tempSetpoint = 30;
  s.SetClock(UtcTime{2013, 2, 3, 10, 11, 12});
  EXPECT_EQ(s.hour, 18);
  EXPECT_EQ(s.year, 2013);
  EXPECT_EQ(s.tempSetpoint, 30);
}

TEST(DeviceRecords, ClockConstructorFillsSettingsClock) {
  const DeviceRecords r(UtcTime{2012, 7, 9, 20, 5, 0});
  EXPECT_EQ(r.settings.hour, 4);
  EXPECT_EQ(r.data.clockYear, 2012);  // the module clock keeps its own default
  EXPECT_EQ(r.data.indoorTemp, 240);
}

}  // namespace
}  // namespace zelvan
