#include "CliCommands.h"

#include <algorithm>

#include "CliScan.h"
#include "protocol/CommandSet.h"
#include "util/NumberFormat.h"

namespace zelvan::cli {
namespace {

// The set-point a parameter name writes, and its 0x49 type byte.
struct ParamTarget {
  uint8_t type;
  int16_t SettingValues::*field;
};

ParamTarget TargetOf(const std::string& name) {
  if (name == "temp-deviation") return {kTypeTempDeviation, &SettingValues::tempDeviation};
  if (name == "humidity-setpoint") return {kTypeHumiditySetpoint, &SettingValues::humiditySetpoint};
  if (name == "humidity-deviation") {
    return {kTypeHumidityDeviation, &SettingValues::humidityDeviation};
  }
  return {kTypeTempSetpoint, &SettingValues::tempSetpoint};
}

}  // namespace

int CliCommands::Run(const CliOptions& options) {
  gapMs_ = options.gapMs;
  core_.SetPollGap(gapMs_);  // fast mode's quiet-line guard grows by the gap
  switch (options.command) {
    case CliCommand::kSend: return Send(options.code);
    case CliCommand::kReadInfo: return ReadInfo();
    case CliCommand::kPoll: return Poll(options.cycles);
    case CliCommand::kSetParam: return SetParam(options.paramName, options.paramValue);
    case CliCommand::kSetClock: return SetClock(options.clockFields);
    case CliCommand::kPower: return Power(options.powerOn);
    case CliCommand::kScan: return CliScan(core_, view_, [this] { return Ready(); }).Run(options);
    case CliCommand::kNone: break;
  }
  return 1;
}

bool CliCommands::Ready() {
  if (view_.StopRequested()) return false;
  // A unit on a shared line may need a moment after its answer before the
  // next request; the first transaction of the run has nothing to wait for.
  const bool gap = ranOne_ && gapMs_ > 0;
  ranOne_ = true;
  if (!gap) return true;
  view_.Wait(gapMs_);
  return !view_.StopRequested();
}

int CliCommands::Transact(uint8_t cid2) {
  if (!Ready()) return 1;
  return core_.RunTransaction(cid2) == 0 ? 0 : 1;
}

int CliCommands::Send(uint8_t code) {
  if (!Ready()) return 1;
  const auto it = std::find(kCommandList.begin(), kCommandList.end(), code);
  const int index = it == kCommandList.end() ? -1 : static_cast<int>(it - kCommandList.begin());
  return core_.SendListItem(index) == 0 ? 0 : 1;
}

// The read button's four records, stopping at the first failure.
int CliCommands::ReadInfo() {
  int result = 0;
  for (uint8_t cid2 : kReadParametersCycle) {
    result = Transact(cid2);
    if (result != 0) break;
  }
  view_.PrintLine(result == 0 ? "读取成功！" : "读取失败！");
  return result;
}

// The core's own poll, whose waits end at once on a stop; a stop between
// two transactions is the normal end of an endless poll.
int CliCommands::Poll(int cycles) {
  core_.SetPollGap(gapMs_);
  if (!core_.StartPollingFor(cycles)) return 1;
  core_.WaitPollingFinished();
  return core_.PollFailures() > 0 ? 1 : 0;
}

int CliCommands::SetParam(const std::string& name, const std::string& valueText) {
  const ParamTarget target = TargetOf(name);
  // The parameter window keeps the low 16 bits of what the box reads.
  const auto value = static_cast<int16_t>(static_cast<uint16_t>(ReadDialogInt(valueText)));
  core_.EditRecords([&](DeviceRecords& r) {
    r.settings.*target.field = value;
    r.command[0] = target.type;
  });
  return Transact(kSetParameter);
}

int CliCommands::SetClock(const std::vector<std::string>& fields) {
  const UtcTime now = core_.Clock().Now();
  core_.EditRecords([&](DeviceRecords& r) {
    SettingValues& s = r.settings;
    if (fields.size() != 6) {
      s.SetClock(now);
      return;
    }
    s.year = ReadDialogInt(fields[0]);
    s.month = ReadDialogInt(fields[1]);
    s.day = ReadDialogInt(fields[2]);
    s.hour = ReadDialogInt(fields[3]);
    s.minute = ReadDialogInt(fields[4]);
    s.second = ReadDialogInt(fields[5]);
  });
  return Transact(kSetClock);
}

int CliCommands::Power(bool on) {
  core_.EditRecords([&](DeviceRecords& r) { r.command[0] = on ? kSwitchOn : kSwitchOff; });
  return Transact(kRemoteOnOff);
}

}  // namespace zelvan::cli
