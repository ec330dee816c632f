// Cuts the byte stream from the line into request frames. Any bytes may
// arrive: noise, frames split across reads, frames that never end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/SimFrame.h"

namespace zelvan::sim {

class RequestScanner {
 public:
  explicit RequestScanner(size_t maxFrame = kMaxRequestChars) : maxFrame_(maxFrame) {}

  // Appends each frame completed by `data` (SOI to EOI) to `frames`.
  void Feed(const uint8_t* data, size_t n, std::vector<std::string>& frames);

 private:
  size_t maxFrame_;
  bool inFrame_ = false;
  std::string pending_;
};

}  // namespace zelvan::sim
