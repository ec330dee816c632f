/*
 * Fills the clock settings from a UTC time, shifting it to the console's zone before splitting it
 * into fields.
 */
#include "protocol/DeviceRecords.h"

namespace zelvan {

SettingValues::SettingValues(const UtcTime& utc) { SetClock(utc); }

void SettingValues::SetClock(const UtcTime& utc) {
  const UtcTime local = ShiftToConsoleZone(utc);
  year = local.year;
  month = local.month;
  day = local.day;
  hour = local.hour;
  minute = local.minute;
  second = local.second;
}

}  // namespace zelvan
