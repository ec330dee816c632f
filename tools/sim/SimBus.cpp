#include "tools/sim/SimBus.h"

namespace zelvan::sim {

SimBus::SimBus(const SimDeviceConfig& common, const std::vector<uint8_t>& addresses, int64_t nowMs) {
  units_.reserve(addresses.size());
  for (uint8_t adr : addresses) {
    SimDeviceConfig c = common;
    c.address = adr;
    c.seed = common.seed + adr;
    units_.emplace_back(c, nowMs);
  }
}

SimReply SimBus::Handle(std::string_view request, int64_t nowMs) {
  // Each unit checks the frame itself and passes one addressed to another;
  // a broken frame is broken for every unit, so the first one says so.
  SimReply reply;
  for (SimDevice& unit : units_) {
    reply = unit.Handle(request, nowMs);
    if (reply.outcome != RequestOutcome::kOtherAddress) return reply;
  }
  return reply;
}

void SimBus::RaiseNextAlarm() {
  for (SimDevice& unit : units_) unit.RaiseNextAlarm();
}

}  // namespace zelvan::sim
