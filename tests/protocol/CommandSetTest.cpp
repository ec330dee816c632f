/*
 * Checks both directions of the command table. PrepareInfo fills the info bytes of the writing
 * commands from the settings and returns how many to send; DecodeResponse reads the received bytes
 * into the device records and tells which windows need a refresh. The command buffer carries over
 * from one request to the next, so what an earlier command left in it decides what a later one
 * sends. The decoding cases place bytes at the front of the receive buffer and compare the
 * resulting fields.
 */
#include "protocol/CommandSet.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "util/GbkText.h"

namespace zelvan {
namespace {

std::vector<uint8_t> Bytes(const CommandInfo& c, int n) { return {c.begin(), c.begin() + n}; }

TEST(PrepareInfo, ReadCommandsSendNoInfoAndTouchNothing) {
  SettingValues settings;
  CommandInfo command{};
  // Marks at both ends of the seven bytes a clock write, the longest info, would fill; a stray
  // write there would show in the final comparison.
  command[0] = 0x5A;
  command[6] = 0xA5;
  const CommandInfo before = command;
  for (int cid2 = 0; cid2 < 256; ++cid2) {
    if (cid2 == 0x45 || cid2 == 0x49 || cid2 == 0x4E) continue;
    EXPECT_EQ(PrepareInfo(static_cast<uint8_t>(cid2), settings, command), 0) << cid2;
  }
  EXPECT_EQ(command, before);
}

TEST(PrepareInfo, OnOffKeepsValidChoiceAndDefaultsToSwitchOn) {
  // Only 0x1F and 0x10 count as a choice. Anything else, such as a parameter type 0x82 left by an
  // earlier command, is replaced by 0x10.
  const struct { uint8_t before, after; } cases[] = {
      {0x1F, 0x1F}, {0x10, 0x10}, {0x00, 0x10}, {0x07, 0x10}, {0x82, 0x10},
  };
  for (const auto& c : cases) {
    CommandInfo command{};
    command[0] = c.before;
    EXPECT_EQ(PrepareInfo(0x45, SettingValues{}, command), 1);
    EXPECT_EQ(command[0], c.after) << +c.before;
  }
}

TEST(PrepareInfo, ParameterTypeSelectsSettingSentTimesTen) {
  SettingValues s;
  s.tempSetpoint = 25;
  s.tempDeviation = -3;
  s.humiditySetpoint = 20;
  s.humidityDeviation = 5;
  // The first byte picks the setting, and the value follows times ten, high byte first: 25 becomes
  // 250, 0x00FA. The type byte itself stays in the buffer.
  const struct { std::vector<uint8_t> before, after; } cases[] = {
      {{0x82, 0, 0}, {0x82, 0x00, 0xFA}},
      {{0x83, 0, 0}, {0x83, 0xFF, 0xE2}},  // -30, two's complement
      {{0x84, 0, 0}, {0x84, 0x00, 0xC8}},
      {{0x85, 0, 0}, {0x85, 0x00, 0x32}},
      {{0x07, 0xDC, 0x07}, {0x07, 0xDC, 0x07}},  // unknown type: sent as it is
  };
  for (const auto& c : cases) {
    CommandInfo command{};
    std::copy(c.before.begin(), c.before.end(), command.begin());
    EXPECT_EQ(PrepareInfo(0x49, s, command), 3);
    EXPECT_EQ(Bytes(command, 3), c.after) << +c.before[0];
  }
}

TEST(PrepareInfo, ClockWriteThenListCommandsReuseItsBytes) {
  // The settings clock runs eight hours ahead of the UTC time passed in, so hour 3 is sent as
  // 0x0B, 11.
  SettingValues s(UtcTime{2012, 7, 9, 3, 15, 42});
  CommandInfo command{};
  EXPECT_EQ(PrepareInfo(0x4E, s, command), 7);
  EXPECT_EQ(Bytes(command, 7), (std::vector<uint8_t>{0x07, 0xDC, 0x07, 0x09, 0x0B, 0x0F, 0x2A}));
  EXPECT_EQ(PrepareInfo(0x49, s, command), 3);  // year high byte is no type
  EXPECT_EQ(Bytes(command, 3), (std::vector<uint8_t>{0x07, 0xDC, 0x07}));
  // The leftover 0x07 is no valid choice either, so the on/off command falls back to switching on.
  EXPECT_EQ(PrepareInfo(0x45, s, command), 1);
  EXPECT_EQ(command[0], kSwitchOn);
}

// Puts the info bytes at the start of the receive buffer, where DecodeResponse reads them; the
// other records keep their defaults.
DeviceRecords WithInfo(std::initializer_list<uint8_t> info) {
  DeviceRecords r;
  std::copy(info.begin(), info.end(), r.received.begin());
  return r;
}

TEST(DecodeResponse, AnalogValuesAreSignedWords) {
  // Each value is two bytes, high byte first: 0x00FD is 253, and 0xFFDD is -35 in two's
  // complement.
  DeviceRecords r = WithInfo({0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD});
  const RefreshRequest refresh = DecodeResponse(0x42, r);
  EXPECT_EQ(r.data.indoorTemp, 253);
  EXPECT_EQ(r.data.indoorHumidity, 550);
  EXPECT_EQ(r.data.outdoorTemp, -35);
  EXPECT_TRUE(refresh.dataWindow);
  EXPECT_FALSE(refresh.alarmWindow);
}

TEST(DecodeResponse, OnOffStateResetsUnitStatusOnlyWhenOff) {
  // The status starts at 3 in each case, and only a zero byte clears it. 0xFF is stored as 255,
  // not -1.
  const struct { uint8_t info; int16_t power, status; } cases[] = {{0x00, 0, 0}, {0x02, 2, 3}, {0xFF, 255, 3}};
  for (const auto& c : cases) {
    DeviceRecords r = WithInfo({c.info});
    r.data.unitStatus = 3;
    EXPECT_TRUE(DecodeResponse(0x43, r).dataWindow);
    EXPECT_EQ(r.data.powerState, c.power);
    EXPECT_EQ(r.data.unitStatus, c.status) << +c.info;
  }
}

TEST(DecodeResponse, SystemParametersFillSixWordsAndCount) {
  // Six signed words take the first twelve bytes, so 0xFFF6 reads -10; the count is the
  // thirteenth.
  DeviceRecords r = WithInfo({0x00, 0xF0, 0x01, 0x2C, 0x00, 0xFA, 0xFF, 0xF6, 0x02, 0x58, 0x00, 0x0A, 0xC8});
  EXPECT_TRUE(DecodeResponse(0x47, r).dataWindow);
  EXPECT_EQ(r.data.startTemp, 240);
  EXPECT_EQ(r.data.stopHumidity, 300);
  EXPECT_EQ(r.data.tempSetpoint, 250);
  EXPECT_EQ(r.data.tempDeviation, -10);
  EXPECT_EQ(r.data.humiditySetpoint, 600);
  EXPECT_EQ(r.data.humidityDeviation, 10);
  EXPECT_EQ(r.data.customParamCount, 200);  // one unsigned byte
}

TEST(DecodeResponse, ModuleClockFillsSixFields) {
  // The year takes two bytes, 0x07DC for 2012, and the other five fields one byte each.
  DeviceRecords r = WithInfo({0x07, 0xDC, 0x0C, 0x1F, 0x17, 0x3B, 0x3B});
  EXPECT_TRUE(DecodeResponse(0x4D, r).dataWindow);
  const DeviceData& d = r.data;
  EXPECT_EQ((std::vector<int>{d.clockYear, d.clockMonth, d.clockDay, d.clockHour, d.clockMinute, d.clockSecond}),
            (std::vector<int>{2012, 12, 31, 23, 59, 59}));
}

TEST(DecodeResponse, VersionAndAddressAnswersStoreConstantTexts) {
  // The info bytes 12 34 match neither expected text: the stored texts do not depend on what was
  // received.
  DeviceRecords r = WithInfo({0x12, 0x34});
  r.info.protocolVersion = "0x20";
  const RefreshRequest version = DecodeResponse(0x4F, r);
  const RefreshRequest address = DecodeResponse(0x50, r);
  EXPECT_EQ(r.info.protocolVersion, "0x21");
  EXPECT_EQ(r.info.deviceAddress, "01");
  EXPECT_FALSE(version.dataWindow || version.alarmWindow || address.dataWindow || address.alarmWindow);
}

TEST(DecodeResponse, ManufacturerAnswerSplitsRawCharacters) {
  // The answer is cut by position: 10 characters of collector name, 4 of software version, 20 of
  // manufacturer. The explicit length 10 keeps the NULs, at which the literal would otherwise end.
  const std::string raw = std::string("ABCD\0\0\0\0\0\0", 10) + "V1.2" + "Zelvan Air Co. Ltd. ";
  DeviceRecords r;
  std::copy(raw.begin(), raw.end(), r.received.begin());
  r.info.versionNote = "old";
  r.info.collectorName = "old";
  EXPECT_FALSE(DecodeResponse(0x51, r).dataWindow);
  EXPECT_EQ(r.info.collectorName.size(), 10u);  // NULs kept
  EXPECT_EQ(UntilNul(r.info.collectorName), "ABCD");
  EXPECT_EQ(r.info.softwareVersion, "V1.2");
  EXPECT_EQ(r.info.manufacturerName, "Zelvan Air Co. Ltd. ");
  EXPECT_EQ(r.info.versionNote, "");
}

TEST(DecodeResponse, UnitStateSetsRunningBitsAndMaskedAlarms) {
  // The second byte holds the running bits, and each field keeps its bit's weight instead of 1:
  // 0x23 is 1 + 2 + 32, for power, fan and dehumidifying. Bytes four to six hold the alarms,
  // lowest bit first, so 0x81 sets entries 1 and 8, and 0x80 in the last byte sets entry 24.
  DeviceRecords r = WithInfo({0x00, 0x23, 0x00, 0x81, 0x00, 0x80});
  const RefreshRequest refresh = DecodeResponse(0x82, r);
  EXPECT_TRUE(refresh.alarmWindow);
  EXPECT_TRUE(refresh.dataWindow);
  EXPECT_EQ(r.data.powerState, 1);
  EXPECT_EQ(r.data.fanState, 2);
  EXPECT_EQ(r.data.coolingState, 0);
  EXPECT_EQ(r.data.heatingState, 0);
  EXPECT_EQ(r.data.humidifyingState, 0);
  EXPECT_EQ(r.data.dehumidifyingState, 32);
  AlarmFlags expected;
  expected.entry[1] = 1;
  expected.entry[8] = 128;
  expected.entry[24] = 128;
  EXPECT_EQ(r.alarms, expected);
}

TEST(DecodeResponse, UnitStateClearsAlarmsAndResetsStatusOnlyForZeroByte) {
  // The first and third bytes are 0xFF here, yet they raise no alarm and do not keep the status
  // from being reset.
  DeviceRecords r = WithInfo({0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00});
  r.alarms.entry.fill(0);
  r.alarms.entry[3] = 4;
  r.data.unitStatus = 2;
  DecodeResponse(0x82, r);
  EXPECT_EQ(r.alarms, AlarmFlags{});
  EXPECT_EQ(r.data.unitStatus, 0);

  // The status is reset by the whole byte being zero, not by the power bit: with 0x40 the power
  // state is 0 but the status stays 2.
  DeviceRecords idle = WithInfo({0x00, 0x40, 0x00, 0xFF, 0xFF, 0xFF});  // bit 6 is ignored
  idle.data.unitStatus = 2;
  DecodeResponse(0x82, idle);
  EXPECT_EQ(idle.data.powerState, 0);
  EXPECT_EQ(idle.data.unitStatus, 2);
  // Alarm entries count from 1, eight to a byte, and hold the bit's weight: entry 9 is 1 and entry
  // 24 is 128. Entries 0 and 25 stay 0 even with all alarm bits set.
  for (int i = 1; i <= 24; ++i) EXPECT_EQ(idle.alarms.entry[i], 1 << ((i - 1) % 8)) << i;
  EXPECT_EQ(idle.alarms.entry[0], 0);
  EXPECT_EQ(idle.alarms.entry[25], 0);
}

TEST(DecodeResponse, CurrentStateSplitsStatusRoleAndLocks) {
  // The low three bits of the first byte are the status and the next two the role, shifted down:
  // 0x0A gives status 2 and role 1. The locks in the second byte keep their weights 1, 2 and 4, so
  // 0x05 sets the high pressure and discharge locks.
  const struct { uint8_t b0, b1; int16_t status, role, high, low, discharge; } cases[] = {
      {0x0A, 0x05, 2, 1, 1, 0, 4},
      {0xFF, 0xFF, 7, 3, 1, 2, 4},
      {0x00, 0x00, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    DeviceRecords r = WithInfo({c.b0, c.b1});
    EXPECT_TRUE(DecodeResponse(0x83, r).dataWindow);
    EXPECT_EQ(r.data.unitStatus, c.status) << +c.b0;
    // The power state takes the same value as the status, not just 0 or 1.
    EXPECT_EQ(r.data.powerState, c.status);
    EXPECT_EQ(r.data.unitRole, c.role);
    EXPECT_EQ(r.data.highPressureLock, c.high);
    EXPECT_EQ(r.data.lowPressureLock, c.low);
    EXPECT_EQ(r.data.dischargeLock, c.discharge);
  }
}

TEST(DecodeResponse, WritingCommandsAndUnknownCodesChangeNothing) {
  for (uint8_t cid2 : {0x45, 0x49, 0x4E, 0x00, 0x44, 0xFF}) {
    // With every byte 0xFF, a field decoded by mistake would differ from its default.
    DeviceRecords r = WithInfo({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const RefreshRequest refresh = DecodeResponse(cid2, r);
    EXPECT_FALSE(refresh.alarmWindow || refresh.dataWindow) << +cid2;
    EXPECT_EQ(r.data, DeviceData{});
    EXPECT_EQ(r.alarms, AlarmFlags{});
    EXPECT_EQ(r.info, DeviceInfo{});
  }
}

}  // namespace
}  // namespace zelvan
