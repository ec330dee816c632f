// One message for the broker, and the QoS each kind goes with.
#pragma once

#include <cstdint>
#include <string>

namespace zelvan {

enum class MqttKind : uint8_t { kValues, kAlarm, kActiveAlarms, kAttempt, kStats, kStatus, kPlan };

// Alarms, status and a test plan's verdicts must arrive; values, attempts and statistics come again
// soon and may go at most once.
struct MqttQos {
  int data = 0;    // values, attempts, stats
  int events = 1;  // alarms, alarms/active, status, plan and the last will
  friend bool operator==(const MqttQos&, const MqttQos&) = default;
};

struct MqttMessage {
  MqttKind kind = MqttKind::kValues;
  std::string topic;
  std::string payload;
  int qos = 0;
  bool retain = false;
  friend bool operator==(const MqttMessage&, const MqttMessage&) = default;
};

// Values, attempts and statistics may give way in a full queue; alarms,
// status and plan verdicts may not.
inline bool MqttMayDrop(MqttKind kind) {
  return kind == MqttKind::kValues || kind == MqttKind::kAttempt || kind == MqttKind::kStats;
}

}  // namespace zelvan
