// Request/answer/failure counts of the session, as the snapshot's keeper keeps them.
#pragma once

#include <cstdint>

namespace zelvan {

struct CommStats {
  uint32_t sentCount = 0;
  uint32_t answeredCount = 0;
  uint32_t failureCount = 0;
  float failureRate = 0.0f;  // percent
};

}  // namespace zelvan
