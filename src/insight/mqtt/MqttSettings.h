// Everything the publisher is told at its start. The times are for the
// publisher's own thread; tests shorten them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "insight/mqtt/MqttMessage.h"
#include "insight/mqtt/MqttStatus.h"
#include "insight/mqtt/MqttUrl.h"

namespace zelvan {

struct MqttSettings {
  MqttTarget target;
  std::string line;     // the port name, or a name given for the line
  std::string caFile;   // for mqtts://: this CA file instead of the system's store
  bool attempts = false;  // publish every attempt: the heaviest topic, so off by default
  MqttQos qos;
  size_t queueCapacity = 10000;  // records waiting for the broker
  size_t unconfirmedLimit = 1000;  // handed to the connection, not yet written or acknowledged
  // Records wait at most a tick for the publisher's thread, or until this
  // many are queued: at a line's pace one wake-up sends a batch, each record
  // still its own message; 0 sends each at once.
  std::chrono::milliseconds batchTick{100};
  size_t batchThreshold = 100;
  std::chrono::milliseconds statsInterval{10000};
  std::chrono::milliseconds firstRetry{500};  // doubled after each failure...
  std::chrono::milliseconds maxRetry{30000};  // ...up to this
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds flushOnStop{2000};  // at most, to send what waits when stopping
  int keepaliveSeconds = 30;
  std::function<int64_t()> nowUtcMs;  // the stats' time; the system clock when empty
  // The stats messages' figures: each unit heard of so far, by address
  // ascending, with its per-command figures as the JSON report writes them.
  // Asked on the publisher's thread when they are due; none, no stats.
  std::function<std::vector<std::pair<uint8_t, std::string>>()> figures;
  // Told on the publisher's thread each time the state changes (not when an
  // attempt fails again as the one before); it returns quickly.
  std::function<void(const MqttStatus&)> stateChanged;
};

}  // namespace zelvan
