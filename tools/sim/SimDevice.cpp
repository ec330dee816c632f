/*
 * Turns one request frame into one reply and keeps the unit state those replies show. Handle
 * checks the frame and its address, brings the drifting room up to the present and passes on to
 * Dispatch, which picks the code for the command. Writes (0x45, 0x49, 0x4E) change the power flag,
 * the set-points or the clock that later reads encode. Readings come from AnalogAt, and both state
 * answers take their alarms from AlarmBytes.
 */
#include "tools/sim/SimDevice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "protocol/FrameCodec.h"
#include "protocol/CommandSet.h"

namespace zelvan::sim {

namespace {

// 0x51 INFO: collector name (10), software version (4), manufacturer (20),
// NUL-padded. The manufacturer ends in 泽尔文 as GBK bytes, as a unit
// made for the Chinese market sends it.
constexpr std::string_view kMakerInfo{
    "ZV-SIM\0\0\0\0"
    "V1.0"
    "Zelvan Sim \xD4\xF3\xB6\xFB\xCE\xC4\0\0\0",
    34};

// Drift periods, long enough to look like a room, short enough to watch.
constexpr double kIndoorPeriodS = 300.0;
constexpr double kHumidityPeriodS = 420.0;
constexpr double kOutdoorPeriodS = 900.0;

// Rounds, then limits, then narrows. A written set-point can be as high as 32767; with 13.0 of
// wave on top, a plain cast would turn 32780 into a negative reading, while here it stays 32767.
int16_t Clamp16(double v) {
  return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

// High byte first. Negative values go out as two's complement: -35 is 0xFFDD, so FF and then DD.
void Put16(std::vector<uint8_t>& info, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  info.push_back(static_cast<uint8_t>(u >> 8));
  info.push_back(static_cast<uint8_t>(u & 0xFF));
}

}  // namespace

SimDevice::SimDevice(const SimDeviceConfig& config, int64_t nowMs)
    : address_(static_cast<uint8_t>(config.address)),
      answerAddress_(static_cast<uint8_t>(config.answerAddress >= 0 ? config.answerAddress : config.address)),
      steady_(config.steady),
      alarms_(config.alarms),
      silentCodes_(config.silentCodes),
      startMs_(nowMs),
      clock_(config.startClock, nowMs, !config.steady) {
  if (config.drift) {
    room_.emplace(RoomValues{kStartIndoorTemp, kStartIndoorHumidity, kStartOutdoorTemp},
                  config.seed, nowMs);
  }
}

SimReply SimDevice::Handle(std::string_view request, int64_t nowMs) {
  Request req;
  SimReply reply;
  reply.check = SimFrame::ParseRequest(request, req);
  if (reply.check != FrameCheck::kOk) return reply;
  // Filled in before the address check, so replies that end as kOtherAddress or kSilenced still
  // name the command.
  reply.cid2 = req.cid2;
  if (req.adr != address_) {
    reply.outcome = RequestOutcome::kOtherAddress;
    return reply;
  }
  if (silentCodes_.count(req.cid2) != 0) {
    reply.outcome = RequestOutcome::kSilenced;
    return reply;
  }
  // From here on the unit answers. A request with several errors gets the first code in this
  // order: wrong VER and wrong LENGTH together return 01, not 03.
  if (req.ver != kProtocolVersion) return Reply(req.cid2, kRtnBadVersion, {});
  if (req.cid1 != kDeviceType) return Reply(req.cid2, kRtnUnknownCommand, {});
  if (!req.lengthOk) return Reply(req.cid2, kRtnBadLength, {});
  // Must come before Dispatch: the seconds since the last call belong to the old power state and
  // set-points. After a 0x49 write, the new target would be applied to time already past.
  AdvanceRoom(nowMs);
  return Dispatch(req, nowMs);
}

void SimDevice::AdvanceRoom(int64_t nowMs) {
  if (!room_) return;
  // Switched off, the room goes back to its own climate, the start values.
  const double temp = on_ ? tempSetpoint_ : kStartIndoorTemp;
  const double humidity = on_ ? humiditySetpoint_ : kStartIndoorHumidity;
  room_->Advance(nowMs, temp, humidity);
}

// The modulus is 25, not 24, because 0 stands for no alarm: 23, 24, 0, 1.
void SimDevice::RaiseNextAlarm() { demoAlarm_ = (demoAlarm_ + 1) % 25; }

SimReply SimDevice::Dispatch(const Request& req, int64_t nowMs) {
  switch (req.cid2) {
    case 0x42: return Reply(req.cid2, kRtnOk, AnalogInfo(nowMs));
    case 0x43: return Reply(req.cid2, kRtnOk, {static_cast<uint8_t>(on_ ? 1 : 0)});
    case 0x45: return SwitchPower(req);
    case 0x47: return Reply(req.cid2, kRtnOk, ParameterInfo());
    case 0x49: return SetParameter(req);
    case 0x4D: return Reply(req.cid2, kRtnOk, ClockInfo(nowMs));
    case 0x4E: return SetClock(req, nowMs);
    case 0x4F:
    case 0x50: return Reply(req.cid2, kRtnOk, {});
    case 0x51: {
      SimReply r = Reply(req.cid2, kRtnOk, {});
      // Reply fills in outcome, command and RTN; only its frame is replaced, because this text
      // goes out as characters and not as hex pairs.
      r.frame = SimFrame::BuildRawAnswer(answerAddress_, kRtnOk, kMakerInfo);
      return r;
    }
    case 0x82: return Reply(req.cid2, kRtnOk, UnitStateInfo(nowMs));
    case 0x83: return Reply(req.cid2, kRtnOk, CurrentStateInfo());
    default: return Reply(req.cid2, kRtnUnknownCommand, {});
  }
}

SimReply SimDevice::Reply(uint8_t cid2, uint8_t rtn, const std::vector<uint8_t>& info) const {
  SimReply r;
  r.outcome = rtn == kRtnOk ? RequestOutcome::kAnswered : RequestOutcome::kRefused;
  r.cid2 = cid2;
  r.rtn = rtn;
  r.frame = SimFrame::BuildAnswer(answerAddress_, rtn, info);
  return r;
}

SimReply SimDevice::SwitchPower(const Request& req) {
  if (req.info.size() != 1) return Reply(req.cid2, kRtnBadFormat, {});
  if (req.info[0] != kSwitchOn && req.info[0] != kSwitchOff) return Reply(req.cid2, kRtnBadValue, {});
  on_ = req.info[0] == kSwitchOn;
  return Reply(req.cid2, kRtnOk, {});
}

SimReply SimDevice::SetParameter(const Request& req) {
  if (req.info.size() != 3) return Reply(req.cid2, kRtnBadFormat, {});
  // The value follows the type byte, high byte first: 01 0E gives 270. The cast restores the sign,
  // so FF F6 is -10. Any 16-bit value is taken; only an unknown type is refused.
  const auto value = static_cast<int16_t>(req.info[1] << 8 | req.info[2]);
  switch (req.info[0]) {
    case kTypeTempSetpoint: tempSetpoint_ = value; break;
    case kTypeTempDeviation: tempDeviation_ = value; break;
    case kTypeHumiditySetpoint: humiditySetpoint_ = value; break;
    case kTypeHumidityDeviation: humidityDeviation_ = value; break;
    default: return Reply(req.cid2, kRtnBadValue, {});
  }
  return Reply(req.cid2, kRtnOk, {});
}

SimReply SimDevice::SetClock(const Request& req, int64_t nowMs) {
  if (req.info.size() != 7) return Reply(req.cid2, kRtnBadFormat, {});
  const auto& i = req.info;
  // The year is two bytes, high first: 07 DC is 2012. The fields are not checked here, as Set
  // refuses an impossible date and then leaves the clock alone.
  const UtcTime t{i[0] << 8 | i[1], i[2], i[3], i[4], i[5], i[6]};
  if (!clock_.Set(t, nowMs)) return Reply(req.cid2, kRtnBadValue, {});
  return Reply(req.cid2, kRtnOk, {});
}

SimDevice::Analog SimDevice::AnalogAt(int64_t nowMs) const {
  if (steady_) return {kStartIndoorTemp, kStartIndoorHumidity, kStartOutdoorTemp};
  if (room_) {
    const RoomValues& v = room_->Values();
    return {Clamp16(v.indoorTemp), Clamp16(v.indoorHumidity), Clamp16(v.outdoorTemp)};
  }
  // Waves that start at the start values (with the set-points as shipped)
  // and swing around the set-points in use.
  const double t = static_cast<double>(std::max<int64_t>(0, nowMs - startMs_)) / 1000.0;
  const double w = 2.0 * std::numbers::pi;
  // At t = 0 the cosines are 1 and the sine is 0, which gives 240 + 13 = 253, 500 + 50 = 550 and
  // -35. After 150 s, half the indoor period, the temperature reads 227.
  return {Clamp16(tempSetpoint_ + 13.0 * std::cos(w * t / kIndoorPeriodS)),
          Clamp16(humiditySetpoint_ + 50.0 * std::cos(w * t / kHumidityPeriodS)),
          Clamp16(kStartOutdoorTemp + 60.0 * std::sin(w * t / kOutdoorPeriodS))};
}

std::vector<uint8_t> SimDevice::AnalogInfo(int64_t nowMs) const {
  const Analog a = AnalogAt(nowMs);
  std::vector<uint8_t> info;
  Put16(info, a.indoorTemp);
  Put16(info, a.indoorHumidity);
  Put16(info, a.outdoorTemp);
  return info;
}

std::vector<uint8_t> SimDevice::ParameterInfo() const {
  std::vector<uint8_t> info;
  for (int16_t v : {startTemp_, stopHumidity_, tempSetpoint_, tempDeviation_, humiditySetpoint_,
                    humidityDeviation_}) {
    Put16(info, v);
  }
  info.push_back(customParamCount_);
  return info;
}

std::vector<uint8_t> SimDevice::ClockInfo(int64_t nowMs) const {
  const UtcTime t = clock_.Read(nowMs);
  return {static_cast<uint8_t>(t.year >> 8), static_cast<uint8_t>(t.year),
          static_cast<uint8_t>(t.month),     static_cast<uint8_t>(t.day),
          static_cast<uint8_t>(t.hour),      static_cast<uint8_t>(t.minute),
          static_cast<uint8_t>(t.second)};
}

std::vector<uint8_t> SimDevice::UnitStateInfo(int64_t nowMs) const {
  uint8_t running = 0;
  if (on_) {
    const Analog a = AnalogAt(nowMs);
    // A 0x49 write can make a deviation negative. Without abs the two limits would cross, and 0x04
    // and 0x08 would both be set near the set-point.
    const int tBand = std::abs(tempDeviation_);
    const int hBand = std::abs(humidityDeviation_);
    running = 0x01 | 0x02;  // power, fan
    // A value exactly on the edge of the band sets no bit. At the start 253 > 250 and 550 > 530,
    // so the byte is 0x03 | 0x04 | 0x20 = 0x27.
    if (a.indoorTemp > tempSetpoint_ + tBand) running |= 0x04;
    if (a.indoorTemp < tempSetpoint_ - tBand) running |= 0x08;
    if (a.indoorHumidity < humiditySetpoint_ - hBand) running |= 0x10;
    if (a.indoorHumidity > humiditySetpoint_ + hBand) running |= 0x20;
  }
  const auto alarms = AlarmBytes();
  return {0x00, running, 0x00, alarms[0], alarms[1], alarms[2]};
}

std::vector<uint8_t> SimDevice::CurrentStateInfo() const {
  const auto alarms = AlarmBytes();
  // Lock-outs follow their alarms: high pressure (entry 1), low pressure
  // (entry 2), discharge temperature (entry 18).
  uint8_t locks = alarms[0] & 0x03;
  if (alarms[2] & 0x02) locks |= 0x04;
  // With role_ at 2 this is 0x11 when on and 0x10 when off.
  const auto state = static_cast<uint8_t>((on_ ? 1 : 0) | role_ << 3);
  return {state, locks};
}

std::array<uint8_t, 3> SimDevice::AlarmBytes() const {
  // Works on a copy, so the configured alarms stay as they are when the demo alarm moves on. Entry
  // 10 is bit 9, which sets 0x02 in the second byte.
  auto bytes = alarms_;
  if (demoAlarm_ > 0) {
    const int bit = demoAlarm_ - 1;
    bytes[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  return bytes;
}

}  // namespace zelvan::sim
