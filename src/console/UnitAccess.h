// What a sub-window may do with the console: copy the records, change the
// settings kept for the next write, and ask for the writing commands. A
// write returns at once; its transaction runs on the line worker after
// those queued before it, and `done` runs there once it is over.
#pragma once

#include <cstdint>
#include <functional>

#include "protocol/DeviceRecords.h"
#include "util/UtcClock.h"

namespace zelvan {

class UnitAccess {
 public:
  using Done = std::function<void()>;
  // The module clock as typed: sent as it is, unchecked.
  struct ClockFields {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  };

  virtual ~UnitAccess() = default;
  virtual DeviceRecords Snapshot() const = 0;
  virtual UtcTime Now() const = 0;
  virtual void EditSettings(const std::function<void(SettingValues&)>& edit) = 0;
  // One of the four set-points, by its parameter type (0x82..0x85).
  virtual void WriteSetpoint(uint8_t type, int16_t value, Done done) = 0;
  virtual void WriteClock(const ClockFields& clock, Done done) = 0;
  virtual void SwitchPower(bool on, Done done) = 0;
};

}  // namespace zelvan
