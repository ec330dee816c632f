// What the console knows about the device and what it is about to write.
// Plain records; defaults as a fresh console shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "util/UtcClock.h"

namespace zelvan {

// Entries 1..24 hold the alarms of the 0x82 answer as masked bit values;
// entry 0 and 25..79 are never written.
struct AlarmFlags {
  std::array<uint8_t, 80> entry{};
  friend bool operator==(const AlarmFlags&, const AlarmFlags&) = default;
};

// Decoded values; quantities are tenths of their unit.
struct DeviceData {
  int16_t indoorTemp = 240;
  int16_t indoorHumidity = 200;
  int16_t outdoorTemp = 240;
  int16_t startTemp = 240;
  int16_t stopHumidity = 200;
  int16_t tempSetpoint = 240;
  int16_t tempDeviation = 0;
  int16_t humiditySetpoint = 200;
  int16_t humidityDeviation = 0;
  int16_t customParamCount = 0;
  int16_t powerState = 0;
  int16_t fanState = 0;
  int16_t coolingState = 0;
  int16_t heatingState = 0;
  int16_t humidifyingState = 0;
  int16_t dehumidifyingState = 0;
  int16_t unitStatus = 0;
  int16_t unitRole = 0;
  int16_t highPressureLock = 0;
  int16_t lowPressureLock = 0;
  int16_t dischargeLock = 0;
  int32_t clockYear = 2012;
  int32_t clockMonth = 1;
  int32_t clockDay = 1;
  int32_t clockHour = 0;
  int32_t clockMinute = 0;
  int32_t clockSecond = 0;
  friend bool operator==(const DeviceData&, const DeviceData&) = default;
};

// Texts as the device sent them: GBK bytes, NULs included. Shown up to the
// first NUL (see GbkText.h).
struct DeviceInfo {
  std::string collectorName;
  std::string softwareVersion;
  std::string manufacturerName;
  std::string protocolVersion;
  std::string deviceAddress;
  std::string versionNote;
  friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

// Values about to be written; set-points in whole units.
struct SettingValues {
  SettingValues() = default;
  // Clock fields from `utc`, the hour moved to UTC+8; set-points at defaults.
  explicit SettingValues(const UtcTime& utc);
  // The clock fields alone, from `utc` (UTC date, hour + 8 mod 24).
  void SetClock(const UtcTime& utc);

  int32_t year = 2012;
  int32_t month = 1;
  int32_t day = 1;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int16_t tempSetpoint = 24;
  int16_t tempDeviation = 0;
  int16_t tempDeadband = 0;
  int16_t humiditySetpoint = 20;
  int16_t humidityDeviation = 0;
  int16_t humidityDeadband = 0;
};

using CommandInfo = std::array<uint8_t, 50>;    // INFO of the next request
using ReceivedInfo = std::array<uint8_t, 100>;  // INFO of the last answer

// The six records together, as the console owns them.
struct DeviceRecords {
  DeviceRecords() = default;
  explicit DeviceRecords(const UtcTime& utc) : settings(utc) {}

  AlarmFlags alarms;
  DeviceData data;
  DeviceInfo info;
  SettingValues settings;
  CommandInfo command{};
  ReceivedInfo received{};
};

}  // namespace zelvan
