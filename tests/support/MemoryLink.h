// A line in memory: every request written is kept, and the unit's answer
// (from `answer`) arrives in the ring buffer as the write returns. It opens
// by any name, so a console core can be given one for its port.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/PortLink.h"

namespace zelvan::test {

class MemoryLink final : public PortLink {
 public:
  explicit MemoryLink(RxRingBuffer& rx) : rx_(rx) {}
  // The unit: the bytes it sends back for a request ("" stays silent).
  std::function<std::string(const std::string& request)> answer;
  std::atomic<bool> lost{false};
  // Opens still to be refused (the port is not there yet), and opens tried.
  std::atomic<int> refuse{0};
  std::atomic<int> opens{0};

  int Write(const uint8_t* bytes, int n) override;
  RxRingBuffer& Received() override { return rx_; }
  int Rate() const override { return 9600; }
  bool Lost() const override { return lost.load(); }

  OpenResult Open(const std::string& portName, int baudRate) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_.load(); }
  std::string PortName() const override;
  void SetLostHandler(std::function<void()> handler) override { onLost_ = std::move(handler); }
  // The unit hangs up: as a port's own thread reports it.
  void HangUp();

  std::vector<std::string> Requests();
  // The command code (CID2) of each request, as its two characters.
  std::vector<std::string> Codes();

  // A console core's port factory that makes one and tells `made` where.
  static std::function<std::unique_ptr<PortLink>(const std::string&, RxRingBuffer&)> Factory(
      MemoryLink** made);

 private:
  RxRingBuffer& rx_;
  std::atomic<bool> open_{false};
  std::function<void()> onLost_;
  mutable std::mutex mutex_;
  std::string name_;
  std::vector<std::string> requests_;
};

}  // namespace zelvan::test
