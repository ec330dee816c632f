// A line's records published to a broker, as one subscriber on the
// console's stream: the publisher, and the per-command figures its stats
// messages carry, counted by the statistics from the same records. They
// count attempts only, as the broker's figures always have: bytes dropped
// before a request and a clear of the console's statistics are the
// console's, not the broker's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "insight/mqtt/MqttSettings.h"
#include "insight/mqtt/MqttStatus.h"
#include "transaction/AttemptSubscriber.h"

namespace zelvan {

class MqttPublisher;
class UnitStats;

class Publishing final : public AttemptSubscriber {
 public:
  // Starts connecting at once, on the publisher's thread.
  explicit Publishing(MqttSettings settings);
  // Stop().
  ~Publishing() override;
  Publishing(const Publishing&) = delete;
  Publishing& operator=(const Publishing&) = delete;

  // Sends what waits (for a bounded moment), says "offline" and leaves the
  // broker. Any thread but the line worker, once it is quiet.
  void Stop();
  MqttStatus Status() const;
  // Returns once the first attempt has connected or failed, or after `timeout`.
  MqttStatus WaitForFirstOutcome(std::chrono::milliseconds timeout) const;
  // Any thread: a test plan's step or unit verdict for the unit at `address`.
  void PublishPlan(uint8_t address, std::string json);

  // Line worker: the figures count the attempt, then the publisher queues it.
  void OnAttempt(const AttemptRecord& record) override;
  void OnDecoded(const DecodedAnswer& answer) override;
  void OnPort(const PortEvent& event) override;

 private:
  std::unique_ptr<UnitStats> figures_;
  std::unique_ptr<MqttPublisher> publisher_;  // after figures_: its thread reads them to its end
};

}  // namespace zelvan
