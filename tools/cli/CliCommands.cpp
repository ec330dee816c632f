#include "CliCommands.h"

#include <algorithm>
#include <atomic>

#include "protocol/CommandSet.h"
#include "transaction/PollThread.h"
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
  switch (options.command) {
    case CliCommand::kSend: return Send(options.code);
    case CliCommand::kReadInfo: return ReadInfo();
    case CliCommand::kPoll: return Poll(options.cycles);
    case CliCommand::kSetParam: return SetParam(options.paramName, options.paramValue);
    case CliCommand::kSetClock: return SetClock(options.clockFields);
    case CliCommand::kPower: return Power(options.powerOn);
    case CliCommand::kNone: break;
  }
  return 1;
}

int CliCommands::Send(uint8_t code) {
  const auto it = std::find(kCommandList.begin(), kCommandList.end(), code);
  const int index = it == kCommandList.end() ? -1 : static_cast<int>(it - kCommandList.begin());
  return core_.SendListItem(index) == 0 ? 0 : 1;
}

int CliCommands::ReadInfo() {
  const int result = core_.ReadParametersAndVersion() == 0 ? 0 : 1;
  view_.PrintLine(result == 0 ? "读取成功！" : "读取失败！");
  return result;
}

// The poll thread runs the cycle while this thread waits for either the
// last transaction of the last cycle or a stop signal; a stop ends the
// thread at the next transaction boundary.
int CliCommands::Poll(int cycles) {
  std::atomic<bool> failed{false};
  std::atomic<long long> done{0};
  const long long total = cycles < 0 ? -1 : static_cast<long long>(cycles) * kPollCycle.size();
  PollThread poll(
      [&](uint8_t cid2) {
        const int r = core_.RunTransaction(cid2);
        if (r != 0) failed = true;
        if (++done == total) signals_.Wake();
        return r;
      },
      cycles);
  const WatchResult why = signals_.WaitForSignalOrWake();
  if (why == WatchResult::kWake) {
    poll.WaitFinished();
  } else {
    poll.Stop();
  }
  // An endless poll ends only when asked to, which is its normal end.
  if (cycles < 0 && why == WatchResult::kSignal) return 0;
  return failed ? 1 : 0;
}

int CliCommands::SetParam(const std::string& name, const std::string& valueText) {
  const ParamTarget target = TargetOf(name);
  // The parameter window keeps the low 16 bits of what the box reads.
  const auto value = static_cast<int16_t>(static_cast<uint16_t>(ReadDialogInt(valueText)));
  core_.EditRecords([&](DeviceRecords& r) {
    r.settings.*target.field = value;
    r.command[0] = target.type;
  });
  return core_.RunTransaction(0x49) == 0 ? 0 : 1;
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
  return core_.RunTransaction(0x4E) == 0 ? 0 : 1;
}

int CliCommands::Power(bool on) {
  core_.EditRecords([&](DeviceRecords& r) { r.command[0] = on ? kSwitchOn : kSwitchOff; });
  return core_.RunTransaction(0x45) == 0 ? 0 : 1;
}

}  // namespace zelvan::cli
