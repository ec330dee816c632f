// The messages a line's records make, as a pure function of the records
// and of the alarm changes each unit-status answer brought (MqttAlarmChanges):
//   PREFIX/LINE/status              "online", "offline" (the last will), "lost"; retained
//   PREFIX/LINE/ADDRESS/values      one JSON per decoded answer, values.csv's columns
//   PREFIX/LINE/ADDRESS/alarms      one JSON per alarm raised or cleared
//   PREFIX/LINE/ADDRESS/alarms/active  the alarms now active; retained
//   PREFIX/LINE/ADDRESS/attempts    one JSON per attempt, frames.csv's columns
//   PREFIX/LINE/ADDRESS/stats       per-command figures and the publisher's counts; retained
//   PREFIX/LINE/ADDRESS/plan        a test plan's finished steps and unit verdicts, as given
// The status is the line's, not an address's: a connection has one last
// will, and a lost port silences every address behind it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "insight/mqtt/CsvRowJson.h"
#include "insight/mqtt/MqttMessage.h"
#include "insight/mqtt/MqttAlarmChanges.h"
#include "transaction/AttemptRecord.h"

namespace zelvan {

inline constexpr const char* kMqttOnline = "online";
inline constexpr const char* kMqttOffline = "offline";
inline constexpr const char* kMqttLost = "lost";

// What the publisher itself counts, for the stats message.
struct MqttCounts {
  uint64_t published = 0;  // handed to the broker connection
  uint64_t dropped = 0;    // given up: a full queue, or unsent when the broker went away
};

class MqttMessages {
 public:
  MqttMessages(std::string prefix, std::string line, MqttQos qos);

  // A port name or a given line name as one topic level: "/dev/ttyUSB0" ->
  // "ttyUSB0", "/tmp/unit" -> "tmp_unit"; '/', '+', '#', spaces and control
  // characters become '_'.
  static std::string LineLevel(std::string_view name);

  std::string StatusTopic() const;
  MqttMessage Status(std::string_view state) const;
  MqttMessage Attempt(const AttemptRecord& record, bool lateAnswer) const;
  // The values message, then for a unit-status answer each alarm change
  // and, when due, the active set (`alarms`: MqttAlarmChanges's news of it).
  void Decoded(const DecodedAnswer& answer, uint8_t address, bool lateAnswer,
               const MqttAlarmNews& alarms, std::vector<MqttMessage>& out) const;
  // `perCommand`: the unit's per-command figures as the JSON report has them.
  MqttMessage Stats(int64_t utcMs, uint8_t address, std::string_view perCommand,
                    const MqttCounts& counts) const;
  // A test plan's own JSON for the unit at `address`, sent as it is.
  MqttMessage Plan(uint8_t address, std::string payload) const;

 private:
  std::string Topic(uint8_t address, const char* leaf) const;
  MqttMessage Make(MqttKind kind, std::string topic, std::string payload) const;
  MqttMessage ActiveAlarms(int64_t utcMs, uint8_t address, const AlarmFlags& flags) const;

  std::string base_;  // PREFIX/LINE
  MqttQos qos_;
  CsvRowJson frames_;
  CsvRowJson values_;
  CsvRowJson alarms_;
};

}  // namespace zelvan
