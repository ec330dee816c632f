// What each unit-status answer tells the broker of the alarms: the changes
// against the unit's flags last seen, and whether the active set is due (a
// change, or the unit's first flags). One tracker per unit: one unit's
// flags never clear another's. Never reset: a broker's retained set stays
// true across a port opened again.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "protocol/AlarmChangeTracker.h"
#include "transaction/AttemptRecord.h"

namespace zelvan {

struct MqttAlarmNews {
  std::vector<AlarmChange> changes;  // by entry ascending, each with the unit's address
  bool activeDue = false;
};

class MqttAlarmChanges {
 public:
  // Nothing for an answer to another command.
  MqttAlarmNews Take(const DecodedAnswer& answer, uint8_t address);

 private:
  std::map<uint8_t, AlarmChangeTracker> units_;
};

}  // namespace zelvan
