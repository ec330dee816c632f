/*
 * Checks the topic, QoS, retain flag and JSON text of the messages built from attempts, decoded
 * answers and statistics, with no broker involved. Attempt and Answer build records with one fixed
 * time, so payloads can be compared as whole strings. A decoded answer first passes through
 * MqttAlarmChanges, and MqttMessages::Decoded then appends the resulting messages to a vector
 * whose order is part of what is tested. The last tests cover the CsvRowJson helpers that split
 * recording rows and tell numbers from text.
 */
#include <gtest/gtest.h>

#include "insight/mqtt/MqttMessages.h"
#include "insight/stats/PerCommandJson.h"
#include "transaction/RecordingRows.h"

namespace zelvan {
namespace {

constexpr int64_t kT = 1714965342123;  // 2024-05-06T03:15:42.123Z
// Must spell the same instant as kT: the last three digits, 123, are the .123 here. Change both
// together.
constexpr const char* kTime = "\"utc_time\": \"2024-05-06T03:15:42.123Z\"";

// With kNoFrame the answer stays empty and answerMs unset, which the frame row shows as an empty
// string and null.
AttemptRecord Attempt(uint8_t command, ParseResult result, int attempt = 1) {
  AttemptRecord r;
  r.writtenUtcMs = kT;
  r.address = 1;
  r.command = command;
  r.attempt = attempt;
  r.request = {0x7E, 0x32, 0x0D};
  r.result = result;
  if (result != ParseResult::kNoFrame) {
    r.answer = {0x7E, 0x41, 0x0D};
    r.answerMs = 42;
  }
  return r;
}

DecodedAnswer Answer(uint8_t command, std::initializer_list<int> alarms = {}) {
  DecodedAnswer a;
  a.utcMs = kT;
  a.command = command;
  // Temperatures are held in tenths of a degree: 253 is published as 25.3 and -5 as -0.5.
  a.data.indoorTemp = 253;
  a.data.tempDeviation = -5;
  // The explicit length 9 keeps the NUL and the four characters after it. The values test expects
  // the name to end at the NUL, as AC-1.
  a.info.collectorName = std::string("AC-1\0junk", 9);
  for (int entry : alarms) a.alarms.entry[static_cast<size_t>(entry)] = 1;
  return a;
}

struct Expected {
  MqttKind kind;
  const char* topic;
  int qos;
  bool retain;
};

TEST(MqttMessages, EachRecordMakesItsTopicsWithTheirQosAndRetention) {
  MqttMessages messages("plant/hall", "/dev/ttyUSB0", MqttQos{});
  // Remembers the active alarms of an address between calls, so the order of the answers below
  // decides which changes are reported.
  MqttAlarmChanges alarms;
  std::vector<MqttMessage> out;
  const auto decoded = [&](const DecodedAnswer& answer, uint8_t address) {
    messages.Decoded(answer, address, false, alarms.Take(answer, address), out);
  };
  out.push_back(messages.Status(kMqttOnline));
  out.push_back(messages.Attempt(Attempt(0x42, ParseResult::kOk), false));
  decoded(Answer(0x42), 1);      // values only
  decoded(Answer(0x82, {1}), 1); // 1 raised
  decoded(Answer(0x82, {1}), 1); // no change
  decoded(Answer(0x82, {2}), 1); // 1 cleared, 2 raised
  // Unit 7 has no earlier state, so its first alarm answer gives an active list even though that
  // list is empty. No alarm message goes with it, since nothing was raised or cleared.
  decoded(Answer(0x82), 7);      // another unit: nothing active, said once
  out.push_back(messages.Stats(kT, 1, PerCommandJson({}), {}));
  out.push_back(messages.Status(kMqttLost));

  const std::string b = "plant/hall/ttyUSB0/";
  // One row for each message in the order made. The alarm answer that moves from entry 1 to entry
  // 2 fills rows 7 to 10: values, cleared, raised, then the new active list.
  const Expected expected[] = {
      {MqttKind::kStatus, "status", 1, true},          {MqttKind::kAttempt, "1/attempts", 0, false},
      {MqttKind::kValues, "1/values", 0, false},       {MqttKind::kValues, "1/values", 0, false},
      {MqttKind::kAlarm, "1/alarms", 1, false},        {MqttKind::kActiveAlarms, "1/alarms/active", 1, true},
      {MqttKind::kValues, "1/values", 0, false},       {MqttKind::kValues, "1/values", 0, false},
      {MqttKind::kAlarm, "1/alarms", 1, false},        {MqttKind::kAlarm, "1/alarms", 1, false},
      {MqttKind::kActiveAlarms, "1/alarms/active", 1, true},
      {MqttKind::kValues, "7/values", 0, false},       {MqttKind::kActiveAlarms, "7/alarms/active", 1, true},
      {MqttKind::kStats, "1/stats", 0, true},          {MqttKind::kStatus, "status", 1, true},
  };
  // Fatal on purpose: the loop indexes both lists by the same i and would run past the shorter
  // one.
  ASSERT_EQ(out.size(), std::size(expected));
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].kind, expected[i].kind) << i;
    EXPECT_EQ(out[i].topic, b + expected[i].topic) << i;
    EXPECT_EQ(out[i].qos, expected[i].qos) << i;
    EXPECT_EQ(out[i].retain, expected[i].retain) << i;
  }
  EXPECT_EQ(out[0].payload, "online");
  EXPECT_EQ(out[4].payload, std::string("{") + kTime + ", \"address\": 1, \"entry\": 1, \"label\": \"高压\", \"change\": \"raised\"}");
  EXPECT_EQ(out[8].payload, std::string("{") + kTime + ", \"address\": 1, \"entry\": 1, \"label\": \"高压\", \"change\": \"cleared\"}");
  EXPECT_EQ(out[10].payload, std::string("{") + kTime + ", \"active\": [{\"entry\": 2, \"label\": \"低压\"}]}");
  EXPECT_EQ(out[12].payload, std::string("{") + kTime + ", \"active\": []}");
  EXPECT_EQ(out[14].payload, "lost");
}

TEST(MqttMessages, TheQosOfDataAndOfEventsIsConfigurable) {
  // The first number is the QoS of data such as attempts, the second that of events such as
  // status. The defaults are 0 and 1, as the table above shows.
  MqttMessages messages("z", "l", MqttQos{1, 2});
  EXPECT_EQ(messages.Attempt(Attempt(0x42, ParseResult::kOk), false).qos, 1);
  EXPECT_EQ(messages.Status(kMqttOnline).qos, 2);
}

TEST(MqttMessages, AnAttemptIsTheRecordingsFrameRowAsJson) {
  MqttMessages messages("z", "l", MqttQos{});
  // The second argument marks a late answer: true puts late_answer in the note, false leaves it
  // empty.
  EXPECT_EQ(messages.Attempt(Attempt(0x42, ParseResult::kNoFrame, 2), false).payload,
            std::string("{") + kTime +
                ", \"address\": 1, \"command\": \"0x42\", \"attempt\": 2, \"request_hex\": "
                "\"7E320D\", \"answer_hex\": \"\", \"answer_ms\": null, \"result\": "
                "\"no_answer\", \"return_code\": \"\", \"note\": \"\"}");
  EXPECT_EQ(messages.Attempt(Attempt(0x42, ParseResult::kOk), true).payload,
            std::string("{") + kTime +
                ", \"address\": 1, \"command\": \"0x42\", \"attempt\": 1, \"request_hex\": "
                "\"7E320D\", \"answer_hex\": \"7E410D\", \"answer_ms\": 42, \"result\": \"ok\", "
                "\"return_code\": \"0x00\", \"note\": \"late_answer\"}");
}

// The keys in order, read back from a flat JSON object of our own making.
std::vector<std::string> Keys(const std::string& json) {
  std::vector<std::string> keys;
  // Finds the opening brace and quote once, then each comma, space and quote. A nested object or a
  // string value ending in a comma and a space would yield false keys.
  for (size_t at = json.find("{\""); at != std::string::npos; at = json.find(", \"", at + 1)) {
    const size_t start = json.find('"', at) + 1;
    keys.push_back(json.substr(start, json.find('"', start) - start));
  }
  return keys;
}

TEST(MqttMessages, ValuesCarryTheRecordingsColumnsUnitsInTheirNames) {
  MqttMessages messages("z", "l", MqttQos{});
  std::vector<MqttMessage> out;
  messages.Decoded(Answer(0x42), 1, false, {}, out);
  ASSERT_EQ(out.size(), 1u);
  const std::string& json = out[0].payload;

  std::vector<std::string> columns = CsvRowJson::SplitRow(RecordingRows::ValuesHeader());
  // Index 1 relies on console_time being the second column of the header.
  columns.erase(columns.begin() + 1);  // console_time: the console's own stamp
  EXPECT_EQ(Keys(json), columns);
  for (const char* field :
       {kTime, "\"command\": \"0x42\"", "\"note\": \"\"", "\"indoor_temp_c\": 25.3",
        "\"temp_deviation_c\": -0.5", "\"module_clock_year\": 2012",
        "\"alarm_high_pressure\": 0", "\"collector_name\": \"AC-1\"", "\"version_note\": \"\""})
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
}

TEST(MqttMessages, DeviceTextIsEscapedIntoValidJsonWhateverItHolds) {
  MqttMessages messages("z", "l", MqttQos{});
  DecodedAnswer answer = Answer(0x51);
  answer.info.collectorName = "a\"b\\c,d\ne\x01";
  // By its digits alone this would pass as a number, so the column has to decide the type.
  answer.info.softwareVersion = "123";  // a text column stays a string
  std::vector<MqttMessage> out;
  messages.Decoded(answer, 1, false, {}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].payload.find("\"collector_name\": \"a\\\"b\\\\c,d\\u000Ae\\u0001\""),
            std::string::npos)
      << out[0].payload;
  EXPECT_NE(out[0].payload.find("\"software_version\": \"123\""), std::string::npos);
}

TEST(MqttMessages, StatsCarryThePerCommandFiguresAndThePublishersCounts) {
  CommandStats stats;
  stats.OnAttempt(Attempt(0x42, ParseResult::kOk));
  stats.OnAttempt(Attempt(0x42, ParseResult::kNoFrame, 2));
  const CommandStatsSnapshot snapshot = stats.Snapshot();
  MqttMessages messages("z", "l", MqttQos{});
  // The pair is published, then dropped. Address 3 does not appear in the payload; the per-command
  // JSON goes in unquoted, as a nested value.
  EXPECT_EQ(messages.Stats(kT, 3, PerCommandJson(snapshot), {120, 7}).payload,
            std::string("{") + kTime + ", \"published\": 120, \"dropped\": 7, \"perCommand\": " +
                PerCommandJson(snapshot) + "}");
}

// A leading /dev/ or slash is removed. A slash would start a new topic level, and # and + are MQTT
// wildcards, so these and blanks each become one underscore: "bench 2/#1+" gives bench_2__1_. An
// empty name still needs a level and becomes line.
TEST(MqttMessages, ALineNameBecomesOneSafeTopicLevel) {
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/ttyUSB0", "ttyUSB0"},
      {"/dev/serial/by-id/usb-FTDI", "serial_by-id_usb-FTDI"},
      {"/tmp/zelvan-unit", "tmp_zelvan-unit"},
      {"COM3", "COM3"},
      {"bench 2/#1+", "bench_2__1_"},
      {"host:2000", "host:2000"},
      {"a\tb", "a_b"},
      {"", "line"},
  };
  for (const auto& [name, level] : cases) EXPECT_EQ(MqttMessages::LineLevel(name), level) << name;
}

// Stricter than JSON itself, which allows 1e3. A leading zero, a bare point or a trailing space
// also makes the field text.
TEST(CsvRowJson, NumbersAreStrictSoTextThatLooksLikeOneStaysText) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true},   {"-12", true}, {"25.3", true}, {"-0.5", true}, {"", false},  {"-", false},
      {"01", false}, {"1.", false}, {".5", false},  {"1e3", false}, {"0x42", false}, {"1 ", false},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(CsvRowJson::IsJsonNumber(text), number) << text;
}

// Commas inside quotes do not split, a doubled quote becomes one, and the line end is dropped. The
// comma before it still opens a fourth, empty field.
TEST(CsvRowJson, QuotedCsvFieldsSplitAsCsvRowWroteThem) {
  EXPECT_EQ(CsvRowJson::SplitRow("a,\"b,c\",\"d\"\"e\",\r\n"),
            (std::vector<std::string>{"a", "b,c", "d\"e", ""}));
}

}  // namespace
}  // namespace zelvan
