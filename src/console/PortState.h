// The port as the console keeps it (PortKeeper): where its life stands and
// what it was opened as. The window draws it; nothing reads it back from a
// caption.
#pragma once

#include <cstdint>
#include <string>

#include "transaction/AttemptRecord.h"

namespace zelvan {

struct PortState {
  PortPhase phase = PortPhase::kClosed;
  std::string portName;  // as opened last, or being opened
  int rate = 0;          // baud
  uint64_t openings = 0;  // successful opens and returns, over the console's life

  friend bool operator==(const PortState&, const PortState&) = default;
};

}  // namespace zelvan
