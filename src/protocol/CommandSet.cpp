/*
 * Translates between the console's records and the INFO bytes of a command, switching on CID2 in
 * both directions. For a request, PrepareInfo fills the command bytes in place and returns how
 * many to send. For an answer, DecodeResponse reads the received bytes at fixed offsets, updates
 * the records and returns which windows to refresh. It is given no length, so the INFO must be
 * validated and stored before the call.
 */
#include "protocol/CommandSet.h"

namespace zelvan {

const std::array<const char*, 12> kCommandItems{
    "42  获取模拟量数据（定点数）", "43  获取开关机状态",       "45  遥控开关机",
    "47  获取系统参数（定点数）",   "49  设定系统参数（定点数）", "4d  获取监测模块时间",
    "4e  设定监测模块时间",         "4f  获取通讯协议版本",     "50  获取设备地址",
    "51  获取厂家信息",             "82  获取机组状态",         "83  获取机组当前状态",
};

namespace {

// Joins high byte first and reads the result as signed: FF 38 gives 0xFF38, that is -200.
int16_t Word(const ReceivedInfo& info, int k) {
  return static_cast<int16_t>(info[k] << 8 | info[k + 1]);
}

void PutHighLow(CommandInfo& command, int at, int32_t value) {
  command[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
  command[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

int PrepareParameter(const SettingValues& settings, CommandInfo& command) {
  int32_t value = 0;
  switch (command[0]) {
    case kTypeTempSetpoint: value = settings.tempSetpoint; break;
    case kTypeTempDeviation: value = settings.tempDeviation; break;
    case kTypeHumiditySetpoint: value = settings.humiditySetpoint; break;
    case kTypeHumidityDeviation: value = settings.humidityDeviation; break;
    default: return 3;  // an unknown type goes out with the bytes as they are
  }
  // Tenths go on the wire: 25 becomes 250, or 0x00FA, sent as 00 FA after the type in byte 0,
  // which the caller must have set.
  PutHighLow(command, 1, value * 10);
  return 3;
}

// Plain binary values, not BCD, in the layout DecodeModuleClock reads back; year 2024 goes out as
// 07 E8.
int PrepareClock(const SettingValues& settings, CommandInfo& command) {
  PutHighLow(command, 0, settings.year);
  command[2] = static_cast<uint8_t>(settings.month);
  command[3] = static_cast<uint8_t>(settings.day);
  command[4] = static_cast<uint8_t>(settings.hour);
  command[5] = static_cast<uint8_t>(settings.minute);
  command[6] = static_cast<uint8_t>(settings.second);
  return 7;
}

}  // namespace

int PrepareInfo(uint8_t cid2, const SettingValues& settings, CommandInfo& command) {
  switch (cid2) {
    case 0x45:
      // A byte that is neither code becomes on, and the caller's array keeps that change.
      if (command[0] != kSwitchOn && command[0] != kSwitchOff) command[0] = kSwitchOn;
      return 1;
    case 0x49: return PrepareParameter(settings, command);
    case 0x4E: return PrepareClock(settings, command);
    default: return 0;
  }
}

namespace {

// Values are stored as received, without undoing the factor of ten that PrepareParameter applies.
void DecodeSystemParameters(const ReceivedInfo& in, DeviceData& d) {
  d.startTemp = Word(in, 0);
  d.stopHumidity = Word(in, 2);
  d.tempSetpoint = Word(in, 4);
  d.tempDeviation = Word(in, 6);
  d.humiditySetpoint = Word(in, 8);
  d.humidityDeviation = Word(in, 10);
  d.customParamCount = in[12];
}

void DecodeModuleClock(const ReceivedInfo& in, DeviceData& d) {
  d.clockYear = in[0] << 8 | in[1];
  d.clockMonth = in[2];
  d.clockDay = in[3];
  d.clockHour = in[4];
  d.clockMinute = in[5];
  d.clockSecond = in[6];
}

// The characters are kept as they came, NULs included; displays stop at
// the first NUL.
void DecodeManufacturer(const ReceivedInfo& in, DeviceInfo& info) {
  const auto* chars = reinterpret_cast<const char*>(in.data());
  info.versionNote.clear();
  info.collectorName.assign(chars, 10);
  info.softwareVersion.assign(chars + 10, 4);
  info.manufacturerName.assign(chars + 14, 20);
}

void DecodeUnitState(const ReceivedInfo& in, DeviceRecords& r) {
  const uint8_t running = in[1];
  r.data.powerState = running & 0x01;
  if (running == 0) r.data.unitStatus = 0;
  r.data.fanState = running & 0x02;
  r.data.coolingState = running & 0x04;
  r.data.heatingState = running & 0x08;
  r.data.humidifyingState = running & 0x10;
  r.data.dehumidifyingState = running & 0x20;
  for (int k = 0; k < 3; ++k) {
    // Lowest bit first: 0x20 in byte 4 has k = 1 and b = 5, so it sets entry 14. Clear bits reset
    // their entries.
    for (int b = 0; b < 8; ++b) r.alarms.entry[1 + 8 * k + b] = in[3 + k] & (1 << b);
  }
}

void DecodeCurrentState(const ReceivedInfo& in, DeviceData& d) {
  d.unitStatus = in[0] & 0x07;
  d.powerState = in[0] & 0x07;
  // Bits 3 and 4 are moved down to give 0..3: 0x0A yields role 1 beside status 2.
  d.unitRole = (in[0] & 0x18) >> 3;
  d.highPressureLock = in[1] & 0x01;
  d.lowPressureLock = in[1] & 0x02;
  d.dischargeLock = in[1] & 0x04;
}

}  // namespace

RefreshRequest DecodeResponse(uint8_t cid2, DeviceRecords& records) {
  const ReceivedInfo& in = records.received;
  DeviceData& d = records.data;
  switch (cid2) {
    case 0x42:
      d.indoorTemp = Word(in, 0);
      d.indoorHumidity = Word(in, 2);
      d.outdoorTemp = Word(in, 4);
      return {false, true};
    case 0x43:
      d.powerState = in[0];
      // Off also resets the status; a nonzero byte leaves unitStatus as it was.
      if (in[0] == 0) d.unitStatus = 0;
      return {false, true};
    case 0x47: DecodeSystemParameters(in, d); return {false, true};
    case 0x4D: DecodeModuleClock(in, d); return {false, true};
    // This answer's INFO is empty, so a fixed text is recorded, as for 0x50 below.
    case 0x4F: records.info.protocolVersion = "0x21"; return {};
    case 0x50: records.info.deviceAddress = "01"; return {};
    case 0x51: DecodeManufacturer(in, records.info); return {};
    case 0x82: DecodeUnitState(in, records); return {true, true};
    case 0x83: DecodeCurrentState(in, d); return {false, true};
    default: return {};
  }
}

}  // namespace zelvan
