// A line in memory: every request written is kept, and the unit's answer
// (from `answer`) arrives in the ring buffer as the write returns.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/Link.h"

namespace zelvan::test {

class MemoryLink final : public Link {
 public:
  // The unit: the bytes it sends back for a request ("" stays silent).
  std::function<std::string(const std::string& request)> answer;
  std::atomic<bool> lost{false};

  int Write(const uint8_t* bytes, int n) override;
  RxRingBuffer& Received() override { return rx_; }
  int Rate() const override { return 9600; }
  bool Lost() const override { return lost.load(); }

  std::vector<std::string> Requests();
  // The command code (CID2) of each request, as its two characters.
  std::vector<std::string> Codes();

 private:
  RxRingBuffer rx_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace zelvan::test
