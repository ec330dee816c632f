// The twelve commands: INFO of the writing ones, decoding of the answers,
// and the three command tables.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/DeviceRecords.h"

namespace zelvan {

// The twelve commands by their codes (CID2); plain enumerators, so each
// is the byte that goes on the wire.
enum CommandCode : uint8_t {
  kGetAnalog = 0x42,           // 获取模拟量数据
  kGetSwitchState = 0x43,      // 获取开关机状态
  kRemoteOnOff = 0x45,         // 遥控开关机
  kGetParameters = 0x47,       // 获取系统参数
  kSetParameter = 0x49,        // 设定系统参数
  kGetClock = 0x4D,            // 获取监测模块时间
  kSetClock = 0x4E,            // 设定监测模块时间
  kGetProtocolVersion = 0x4F,  // 获取通讯协议版本
  kGetAddress = 0x50,          // 获取设备地址
  kGetMakerInfo = 0x51,        // 获取厂家信息
  kGetUnitStatus = 0x82,       // 获取机组状态
  kGetUnitState = 0x83,        // 获取机组当前状态
};

// Indexed by the selected item of the command list.
inline constexpr std::array<uint8_t, 12> kCommandList{
    kGetAnalog,          kGetSwitchState, kRemoteOnOff,  kGetParameters, kSetParameter,  kGetClock,
    kSetClock,           kGetProtocolVersion, kGetAddress, kGetMakerInfo, kGetUnitStatus, kGetUnitState};
inline constexpr std::array<uint8_t, 6> kPollCycle{kGetAnalog,     kGetSwitchState, kGetParameters,
                                                   kGetClock,      kGetUnitStatus,  kGetUnitState};
inline constexpr std::array<uint8_t, 4> kReadParametersCycle{kGetClock, kGetProtocolVersion, kGetAddress,
                                                             kGetMakerInfo};

// The command list's item texts (UTF-8), in kCommandList order.
extern const std::array<const char*, 12> kCommandItems;

// Parameter types of 0x49 (CommandInfo byte 0).
inline constexpr uint8_t kTypeTempSetpoint = 0x82;
inline constexpr uint8_t kTypeTempDeviation = 0x83;
inline constexpr uint8_t kTypeHumiditySetpoint = 0x84;
inline constexpr uint8_t kTypeHumidityDeviation = 0x85;
// A set-point goes out in tenths as a signed 16-bit field: whole units
// beyond these would wrap and read back as a different value.
inline constexpr int kSetpointMin = -3276;
inline constexpr int kSetpointMax = 3276;
// On/off byte of 0x45.
inline constexpr uint8_t kSwitchOn = 0x10;
inline constexpr uint8_t kSwitchOff = 0x1F;

// Fills `command` for the writing commands 0x45, 0x49, 0x4E and returns the
// number of INFO bytes to send (0, 1, 3 or 7); other codes touch nothing.
int PrepareInfo(uint8_t cid2, const SettingValues& settings, CommandInfo& command);

// Which open windows a decoded answer asks to refresh, alarm window first.
struct RefreshRequest {
  bool alarmWindow = false;
  bool dataWindow = false;
};

// Stores the INFO of a valid answer to `cid2` into the records.
RefreshRequest DecodeResponse(uint8_t cid2, DeviceRecords& records);

}  // namespace zelvan
