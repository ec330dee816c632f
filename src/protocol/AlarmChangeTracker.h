// Turns successive alarm flags into raised/cleared changes. The first flags
// seen after a reset report every active alarm as raised, so a history or
// a recording starts from what was active at its start.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "protocol/DeviceRecords.h"

namespace zelvan {

struct AlarmChange {
  int64_t utcMs = 0;
  int entry = 0;  // 1..24
  bool raised = false;
  uint8_t address = 0;  // the unit's; its caller's tracker is that unit's alone
  friend bool operator==(const AlarmChange&, const AlarmChange&) = default;
};

class AlarmChangeTracker {
 public:
  // Appends the changes against the flags last seen, by entry ascending.
  void Update(int64_t utcMs, const AlarmFlags& flags, std::vector<AlarmChange>& changes);
  // Forgets the flags last seen.
  void Reset() { seen_ = false; }

 private:
  bool seen_ = false;
  std::array<bool, 25> active_{};  // by entry; 0 unused
};

}  // namespace zelvan
