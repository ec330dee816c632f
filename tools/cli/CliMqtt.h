// --mqtt URL for the command line: a publisher among the core's standard
// subscribers for the whole run. A broker that cannot be reached at the start is a warning
// on stderr and the run goes on (the publisher keeps trying with backoff),
// unless --mqtt-required; later losses and returns are told on stderr too.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "console/ConsoleCore.h"
#include "insight/mqtt/MqttOptions.h"

namespace zelvan::cli {

class CliMqtt {
 public:
  explicit CliMqtt(ConsoleCore& core) : core_(core) {}
  ~CliMqtt() { Finish(); }
  CliMqtt(const CliMqtt&) = delete;
  CliMqtt& operator=(const CliMqtt&) = delete;

  // Starts publishing the line on the port named `portName`. False (the reason
  // on stderr) when the run must not go on: the CA file cannot be read, or
  // --mqtt-required and the broker was not reached. The wait for the
  // broker's first answer ends early when `stopped` turns true (a signal:
  // the run then ends as any run a signal ends).
  bool Start(const MqttOptions& options, const std::string& portName,
             const std::function<bool()>& stopped);
  // Leaves the core, then gives the publisher its bounded moment to send
  // what waits, the final figures and "offline". Once; later calls do nothing.
  void Finish();
  // A test plan's step or unit verdict for the unit at `address`; nothing
  // when not publishing.
  void PublishPlan(uint8_t address, std::string json);
  // {"state": ..., "published": N, "dropped": N, ...} for the JSON report,
  // after Finish; empty when not publishing.
  std::string ReportJson() const;

 private:
  void Told(const MqttStatus& status);  // on the publisher's thread

  ConsoleCore& core_;
  MqttTarget target_;
  bool finished_ = false;
  MqttState lastState_ = MqttState::kConnecting;  // before the stop
  std::string lastReason_;
  MqttStatus final_;
  // Whether stderr has been told the broker is connected (true) or not.
  std::atomic<bool> started_{false};
  std::atomic<bool> saidConnected_{false};
};

}  // namespace zelvan::cli
