// A unit-state answer's alarm flags with the given entries (1..24) active,
// each as the unit sets its bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "protocol/DeviceRecords.h"

namespace zelvan::test {

inline AlarmFlags ActiveAlarms(std::initializer_list<int> active) {
  AlarmFlags f;
  for (int entry : active) f.entry[static_cast<size_t>(entry)] = static_cast<uint8_t>(1 << ((entry - 1) % 8));
  return f;
}

}  // namespace zelvan::test
