// Milliseconds of the monotonic clock: for intervals (answer times), never
// for dates.
#pragma once

#include <chrono>
#include <cstdint>

namespace zelvan {

inline int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace zelvan
