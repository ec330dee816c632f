/*
 * Each factory packs codes, an attempt limit and a wait into a value; writes add a closure holding
 * their arguments. ConsoleCore::Carry calls Apply once, before the first code goes out, so records
 * change on the line worker, not where the command is made.
 */
#include "console/Command.h"

#include <iterator>
#include <utility>

#include "protocol/CommandSet.h"
#include "transaction/Request.h"

namespace zelvan {

Command::Command(std::vector<uint8_t> codes, int attempts, int waitMs, Edit edit)
    : codes_(std::move(codes)), attempts_(attempts), waitMs_(waitMs), edit_(std::move(edit)) {}

Command Command::Read(uint8_t cid2) { return Command({cid2}, kMaxAttempts, 0, {}); }

Command Command::Probe(uint8_t cid2, int waitMs) { return Command({cid2}, 1, waitMs, {}); }

Command Command::ListItem(int index) {
  // An index of -1, or one equal to the list's size, yields no codes, and Carry then ends the
  // reply as kNotSent.
  if (index < 0 || index >= static_cast<int>(kCommandList.size())) return Command({}, kMaxAttempts, 0, {});
  return Read(kCommandList[static_cast<size_t>(index)]);
}

Command Command::ReadParametersAndVersion() {
  return Command({std::begin(kReadParametersCycle), std::end(kReadParametersCycle)}, kMaxAttempts, 0, {});
}

Command Command::Setpoint(uint8_t type, int16_t value) {
  // Captured by value: the closure runs from the queue, after this call has returned.
  return Command({kSetParameter}, kMaxAttempts, 0, [type, value](DeviceRecords& r) {
    switch (type) {
      case kTypeTempSetpoint: r.settings.tempSetpoint = value; break;
      case kTypeTempDeviation: r.settings.tempDeviation = value; break;
      case kTypeHumiditySetpoint: r.settings.humiditySetpoint = value; break;
      case kTypeHumidityDeviation: r.settings.humidityDeviation = value; break;
      default: break;
    }
    // The set-points share one code, so this byte tells them apart.
    r.command[0] = type;
  });
}

Command Command::Clock(const ClockFields& clock) {
  return Command({kSetClock}, kMaxAttempts, 0, [clock](DeviceRecords& r) {
    r.settings.year = clock.year;
    r.settings.month = clock.month;
    r.settings.day = clock.day;
    r.settings.hour = clock.hour;
    r.settings.minute = clock.minute;
    r.settings.second = clock.second;
  });
}

Command Command::Power(bool on) {
  return Command({kRemoteOnOff}, kMaxAttempts, 0,
                 [on](DeviceRecords& r) { r.command[0] = on ? kSwitchOn : kSwitchOff; });
}

// Returns this same object for chaining; a reference kept to a chained temporary would dangle.
Command& Command::To(uint8_t address) {
  own_ = address;
  return *this;
}

Command& Command::KeepRecords() {
  keepRecords_ = true;
  return *this;
}

void Command::Apply(DeviceRecords& records) const {
  // Reads and probes have no edit, and calling an empty std::function throws.
  if (edit_) edit_(records);
}

}  // namespace zelvan
