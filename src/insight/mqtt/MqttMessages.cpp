/*
 * Turns a line's records into MQTT messages, each with topic, payload, QoS and retain flag. The
 * constructor fixes the start of the topics and the three row converters; the other methods are
 * const and keep nothing between calls. Attempts, values and alarm changes go through the rows of
 * RecordingRows, while the active alarms and the statistics are put together as JSON text here.
 * The message's kind alone decides how it is delivered.
 */
#include "insight/mqtt/MqttMessages.h"

#include "protocol/AlarmLamps.h"
#include "protocol/CommandSet.h"
#include "transaction/RecordingRows.h"
#include "util/TimeText.h"

namespace zelvan {

namespace {

// The console's UTC+8 stamp is for people at the console; a broker's
// readers take the UTC time.
const std::vector<std::string_view> kSkipped{"console_time"};

// An attempt that was answered, so that answer_ms is probed as a number.
AttemptRecord ProbeAttempt() {
  AttemptRecord record;
  record.answerMs = 0;
  return record;
}

}  // namespace

// Prefix "plant" and line "/dev/ttyUSB0" give the base "plant/ttyUSB0". Only the line is reduced
// to one level; the prefix goes in as given and may hold several.
MqttMessages::MqttMessages(std::string prefix, std::string line, MqttQos qos)
    : base_(std::move(prefix) + "/" + LineLevel(line)),
      qos_(qos),
      frames_(RecordingRows::FramesHeader(), RecordingRows::FrameRow(ProbeAttempt(), false),
              kSkipped),
      values_(RecordingRows::ValuesHeader(), RecordingRows::ValueRow(DecodedAnswer{}, false),
              kSkipped),
      alarms_(RecordingRows::AlarmsHeader(), RecordingRows::AlarmRow(AlarmChange{}), kSkipped) {}

std::string MqttMessages::LineLevel(std::string_view name) {
  if (name.starts_with("/dev/")) name.remove_prefix(5);
  while (name.starts_with('/')) name.remove_prefix(1);  // a path elsewhere: no empty level first
  std::string level;
  for (const char c : name) {
    // '+' and '#' are wildcards in MQTT, and '/' would open a further level. The cast keeps UTF-8
    // names whole: where char is signed, bytes from 0x80 up are negative and would count as below
    // 0x20.
    const bool unsafe = c == '/' || c == '+' || c == '#' || c == ' ' ||
                        static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    level += unsafe ? '_' : c;
  }
  return level.empty() ? "line" : level;
}

std::string MqttMessages::StatusTopic() const { return base_ + "/status"; }

std::string MqttMessages::Topic(uint8_t address, const char* leaf) const {
  return base_ + "/" + std::to_string(address) + "/" + leaf;
}

// An alarm change is an event but is not retained, as it tells of one moment; the retained active
// set gives a new subscriber the state. Statistics are the reverse: with the default QoS, kAlarm
// goes at 1 unretained and kStats at 0 retained.
MqttMessage MqttMessages::Make(MqttKind kind, std::string topic, std::string payload) const {
  const bool event = kind == MqttKind::kAlarm || kind == MqttKind::kActiveAlarms ||
                     kind == MqttKind::kStatus || kind == MqttKind::kPlan;
  const bool retain = kind == MqttKind::kActiveAlarms || kind == MqttKind::kStats ||
                      kind == MqttKind::kStatus;
  return {kind, std::move(topic), std::move(payload), event ? qos_.events : qos_.data, retain};
}

MqttMessage MqttMessages::Status(std::string_view state) const {
  return Make(MqttKind::kStatus, StatusTopic(), std::string(state));
}

MqttMessage MqttMessages::Attempt(const AttemptRecord& record, bool lateAnswer) const {
  return Make(MqttKind::kAttempt, Topic(record.address, "attempts"),
              frames_.Object(RecordingRows::FrameRow(record, lateAnswer)));
}

void MqttMessages::Decoded(const DecodedAnswer& answer, uint8_t address, bool lateAnswer,
                           const MqttAlarmNews& alarms, std::vector<MqttMessage>& out) const {
  // Messages are appended and `out` is not cleared, so a caller that reuses the vector empties it
  // first.
  out.push_back(Make(MqttKind::kValues, Topic(address, "values"),
                     values_.Object(RecordingRows::ValueRow(answer, lateAnswer))));
  if (answer.command != kGetUnitStatus) return;
  for (const AlarmChange& change : alarms.changes)
    out.push_back(Make(MqttKind::kAlarm, Topic(address, "alarms"),
                       alarms_.Object(RecordingRows::AlarmRow(change))));
  // The active set is read from the answer's own flags, not added up from the changes.
  if (alarms.activeDue) out.push_back(ActiveAlarms(answer.utcMs, address, answer.alarms));
}

MqttMessage MqttMessages::ActiveAlarms(int64_t utcMs, uint8_t address,
                                       const AlarmFlags& flags) const {
  // With no entry set the payload still goes out, with "active": [], and so replaces the set the
  // broker retained before.
  std::string list;
  for (int entry = 1; entry <= 24; ++entry) {
    if (flags.entry[static_cast<size_t>(entry)] == 0) continue;
    if (!list.empty()) list += ", ";
    list += "{\"entry\": " + std::to_string(entry) +
            ", \"label\": " + CsvRowJson::Quote(AlarmLabel(entry)) + "}";
  }
  return Make(MqttKind::kActiveAlarms, Topic(address, "alarms/active"),
              "{\"utc_time\": \"" + IsoUtcText(utcMs) + "\", \"active\": [" + list + "]}");
}

MqttMessage MqttMessages::Stats(int64_t utcMs, uint8_t address,
                                std::string_view perCommand,
                                const MqttCounts& counts) const {
  // `perCommand` goes in without quotes or escaping, so it must already be a complete JSON value;
  // an empty one would break the payload.
  return Make(MqttKind::kStats, Topic(address, "stats"),
              "{\"utc_time\": \"" + IsoUtcText(utcMs) +
                  "\", \"published\": " + std::to_string(counts.published) +
                  ", \"dropped\": " + std::to_string(counts.dropped) +
                  ", \"perCommand\": " + std::string(perCommand) + "}");
}

MqttMessage MqttMessages::Plan(uint8_t address, std::string payload) const {
  return Make(MqttKind::kPlan, Topic(address, "plan"), std::move(payload));
}

}  // namespace zelvan
