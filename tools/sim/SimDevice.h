// The simulated unit: its living state and its answers to the twelve
// commands. Time comes in from the caller, so it runs without a port.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sim/SimClock.h"
#include "tools/sim/RoomDrift.h"
#include "tools/sim/SimFrame.h"
#include "util/UtcClock.h"

namespace zelvan::sim {

struct SimDeviceConfig {
  int address = 1;
  bool steady = false;                // analog values fixed, module clock stopped
  bool drift = false;                 // the room pulls towards the set-points (RoomDrift)
  uint32_t seed = 1;                  // of the drift's noise
  std::array<uint8_t, 3> alarms{};    // 0x82 answer bytes 3..5
  std::set<uint8_t> silentCodes;      // commands the unit ignores
  int answerAddress = -1;             // the ADR its answers carry; -1: its own
  UtcTime startClock{2012, 1, 1, 0, 0, 0};
};

// Start values, also shown by --help.
inline constexpr int16_t kStartIndoorTemp = 253;
inline constexpr int16_t kStartIndoorHumidity = 550;
inline constexpr int16_t kStartOutdoorTemp = -35;

enum class RequestOutcome {
  kAnswered,      // RTN 00
  kRefused,       // answered with an error RTN
  kBadFrame,      // too short or long, not hex, or bad checksum: no answer
  kOtherAddress,  // another unit's frame: no answer
  kSilenced,      // a code the unit never answers
};

struct SimReply {
  RequestOutcome outcome = RequestOutcome::kBadFrame;
  FrameCheck check = FrameCheck::kOk;
  uint8_t cid2 = 0;
  uint8_t rtn = kRtnOk;
  std::string frame;  // empty when there is no answer
};

class SimDevice {
 public:
  SimDevice(const SimDeviceConfig& config, int64_t nowMs);

  // One complete request frame (SOI to EOI), whatever its content.
  SimReply Handle(std::string_view request, int64_t nowMs);
  // Demo alarms: entries 1..24 one at a time, then none, then again.
  void RaiseNextAlarm();

 private:
  struct Analog {
    int16_t indoorTemp;
    int16_t indoorHumidity;
    int16_t outdoorTemp;
  };

  SimReply Dispatch(const Request& req, int64_t nowMs);
  SimReply Reply(uint8_t cid2, uint8_t rtn, const std::vector<uint8_t>& info) const;
  SimReply SwitchPower(const Request& req);
  SimReply SetParameter(const Request& req);
  SimReply SetClock(const Request& req, int64_t nowMs);
  Analog AnalogAt(int64_t nowMs) const;
  std::vector<uint8_t> AnalogInfo(int64_t nowMs) const;
  std::vector<uint8_t> ParameterInfo() const;
  std::vector<uint8_t> ClockInfo(int64_t nowMs) const;
  std::vector<uint8_t> UnitStateInfo(int64_t nowMs) const;
  std::vector<uint8_t> CurrentStateInfo() const;
  std::array<uint8_t, 3> AlarmBytes() const;
  void AdvanceRoom(int64_t nowMs);

  uint8_t address_;
  uint8_t answerAddress_;  // what its answers say they come from
  bool steady_;
  std::array<uint8_t, 3> alarms_;
  std::set<uint8_t> silentCodes_;
  int64_t startMs_;
  SimClock clock_;
  std::optional<RoomDrift> room_;  // set with --drift
  int demoAlarm_ = 0;  // 0 none, 1..24 the entry raised by RaiseNextAlarm
  bool on_ = true;
  uint8_t role_ = 2;  // main unit
  int16_t startTemp_ = 280;
  int16_t stopHumidity_ = 700;
  int16_t tempSetpoint_ = 240;
  int16_t tempDeviation_ = 10;
  int16_t humiditySetpoint_ = 500;
  int16_t humidityDeviation_ = 30;
  uint8_t customParamCount_ = 2;
};

}  // namespace zelvan::sim
