// The twelve commands: INFO of the writing ones, decoding of the answers,
// and the three command tables.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/DeviceRecords.h"

namespace zelvan {

// Indexed by the selected item of the command list.
inline constexpr std::array<uint8_t, 12> kCommandList{
    0x42, 0x43, 0x45, 0x47, 0x49, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x82, 0x83};
inline constexpr std::array<uint8_t, 6> kPollCycle{0x42, 0x43, 0x47, 0x4D, 0x82, 0x83};
inline constexpr std::array<uint8_t, 4> kReadParametersCycle{0x4D, 0x4F, 0x50, 0x51};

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
