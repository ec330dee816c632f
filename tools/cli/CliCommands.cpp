#include "CliCommands.h"

#include <algorithm>

#include "CliMonitor.h"
#include "CliScan.h"
#include "protocol/CommandSet.h"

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
  // A unit on a shared line may need a moment after its answer before the
  // next request; fast mode's quiet-line guard grows by as much.
  core_.SetPollGap(options.gapMs);
  switch (options.command) {
    case CliCommand::kSend: return Send(options.send.code);
    case CliCommand::kReadInfo: return ReadInfo();
    case CliCommand::kPoll: return Poll(options.poll.cycles);
    case CliCommand::kSetParam: return SetParam(options.setParam.name, options.setParam.value);
    case CliCommand::kSetClock: return SetClock(options);
    case CliCommand::kPower: return Power(options.power.on);
    case CliCommand::kScan:
      return CliScan(core_, printer_, stop_, [this] { return Ready(); }).Run(options);
    case CliCommand::kMonitor: return CliMonitor(core_, printer_, stop_).Run(options);
    case CliCommand::kTest:  // runs on lines of its own (CliPlanRun)
    case CliCommand::kListPorts:  // opens no port (CliListPorts)
    case CliCommand::kNone: break;
  }
  return 1;
}

bool CliCommands::Ready() { return !stop_.Requested(); }

int CliCommands::Transact(uint8_t cid2) {
  if (!Ready()) return 1;
  return core_.Submit(Command::Read(cid2)).Wait().Answered() ? 0 : 1;
}

int CliCommands::Send(uint8_t code) {
  if (!Ready()) return 1;
  const auto it = std::find(kCommandList.begin(), kCommandList.end(), code);
  const int index = it == kCommandList.end() ? -1 : static_cast<int>(it - kCommandList.begin());
  return core_.Submit(Command::ListItem(index)).Wait().Answered() ? 0 : 1;
}

// The read button's four records, stopping at the first failure.
int CliCommands::ReadInfo() {
  int result = 0;
  for (uint8_t cid2 : kReadParametersCycle) {
    result = Transact(cid2);
    if (result != 0) break;
  }
  printer_.Line(result == 0 ? "读取成功！" : "读取失败！");
  return result;
}

// The core's own poll, whose waits end at once on a stop; a stop between
// two transactions is the normal end of an endless poll.
int CliCommands::Poll(int cycles) {
  if (!core_.StartPollingFor(cycles)) return 1;
  core_.WaitPollingFinished();
  return core_.PollFailures() > 0 ? 1 : 0;
}

int CliCommands::SetParam(const std::string& name, int16_t value) {
  const ParamTarget target = TargetOf(name);
  core_.EditRecords([&](DeviceRecords& r) {
    r.settings.*target.field = value;
    r.command[0] = target.type;
  });
  return Transact(kSetParameter);
}

int CliCommands::SetClock(const CliOptions& options) {
  const UtcTime now = core_.Clock().Now();
  core_.EditRecords([&](DeviceRecords& r) {
    SettingValues& s = r.settings;
    if (!options.setClock.given) {
      s.SetClock(now);
      return;
    }
    const std::array<int, 6>& c = options.setClock.clock;
    s.year = c[0];
    s.month = c[1];
    s.day = c[2];
    s.hour = c[3];
    s.minute = c[4];
    s.second = c[5];
  });
  return Transact(kSetClock);
}

int CliCommands::Power(bool on) {
  core_.EditRecords([&](DeviceRecords& r) { r.command[0] = on ? kSwitchOn : kSwitchOff; });
  return Transact(kRemoteOnOff);
}

}  // namespace zelvan::cli
