// Several units on one line, each with its own address and state. A frame
// goes to the unit it is addressed to; one for no unit gets no answer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/sim/SimDevice.h"

namespace zelvan::sim {

class SimBus {
 public:
  // One unit per address, each set up as `common` but for its address and
  // the seed of its drift, so units on one line do not drift in step.
  SimBus(const SimDeviceConfig& common, const std::vector<uint8_t>& addresses, int64_t nowMs);

  SimReply Handle(std::string_view request, int64_t nowMs);
  // The demo alarm rises on every unit at once.
  void RaiseNextAlarm();
  size_t Size() const { return units_.size(); }

 private:
  std::vector<SimDevice> units_;
};

}  // namespace zelvan::sim
