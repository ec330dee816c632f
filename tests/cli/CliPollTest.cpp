// zelvan-cli poll against zelvan-sim: the order of the cycle and every
// value it decodes.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/CliTestSupport.h"

namespace zelvan::e2e {
namespace {

// Checks what a poll or a single send prints against a running simulator, through the printed
// lines and the JSON document taken from them. TxCodes pulls the command byte out of each traffic
// line by fixed position: in "Tx:7e 21 01 60 42" the characters at 15 and 16 are "42". A line
// shorter than 15 characters would make substr throw, so it relies on that layout. One test
// compares order and decoded values, the other the full set of JSON paths.
std::vector<std::string> TxCodes(const std::vector<std::string>& lines) {
  std::vector<std::string> codes;
  for (const std::string& tx : LinesStarting(lines, "Tx:")) codes.push_back(tx.substr(15, 2));
  return codes;
}

TEST(CliPoll, OneCycleSendsTheSixReadsInOrderAndDecodesEveryValue) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--json", "poll", "--cycles", "1"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0);
  const std::vector<std::string> order = {"42", "43", "47", "4d", "82", "83"};
  EXPECT_EQ(TxCodes(r.lines), order);
  EXPECT_EQ(LogLines(r.lines).size(), 18u);  // Tx, Rx and note for each

  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  // Readings are whole numbers in tenths, so 253 is 25.3 and -35 is -3.5; the states, counts and
  // result are plain integers.
  const std::vector<std::pair<std::string, long long>> known = {
      {"result", 0},
      {"stats.sentCount", 6}, {"stats.answeredCount", 6}, {"stats.failureCount", 0},
      {"deviceData.indoorTemp", 253}, {"deviceData.indoorHumidity", 550},
      {"deviceData.outdoorTemp", -35}, {"deviceData.startTemp", 280},
      {"deviceData.stopHumidity", 700}, {"deviceData.tempSetpoint", 240},
      {"deviceData.tempDeviation", 10}, {"deviceData.humiditySetpoint", 500},
      {"deviceData.humidityDeviation", 30}, {"deviceData.customParamCount", 2},
      // 0x82 (running: power, fan, cooling, dehumidifying), then 0x83.
      {"deviceData.fanState", 2}, {"deviceData.coolingState", 4},
      {"deviceData.heatingState", 0}, {"deviceData.humidifyingState", 0},
      {"deviceData.dehumidifyingState", 32}, {"deviceData.powerState", 1},
      {"deviceData.unitStatus", 1}, {"deviceData.unitRole", 2},
      {"deviceData.highPressureLock", 0}, {"deviceData.lowPressureLock", 0},
      {"deviceData.dischargeLock", 0},
  };
  // EXPECT rather than ASSERT, so one run reports every path that differs, each named by its own
  // path.
  for (const auto& [path, value] : known) EXPECT_EQ(doc.Int(path), value) << path;
  EXPECT_EQ(doc.Text("stats.failureRate"), "0.00");
}

TEST(CliPoll, JsonDocumentHasExactlyTheDocumentedKeys) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  // A single 0x43 read, not a cycle: indoorTemp is still 240 at the end of this test, where the
  // full cycle above decodes 253.
  const CliResult r = RunOn(sim, {"--json", "send", "43"});
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  std::vector<std::string> expected = {"result", "stats.sentCount", "stats.answeredCount",
                                       "stats.failureCount", "stats.failureRate"};
  for (const char* k :
       {"indoorTemp", "indoorHumidity", "outdoorTemp", "startTemp", "stopHumidity", "tempSetpoint",
        "tempDeviation", "humiditySetpoint", "humidityDeviation", "customParamCount",
        "powerState", "fanState", "coolingState", "heatingState", "humidifyingState",
        "dehumidifyingState", "unitStatus", "unitRole", "highPressureLock", "lowPressureLock",
        "dischargeLock", "clockYear", "clockMonth", "clockDay", "clockHour", "clockMinute",
        "clockSecond"}) {
    expected.push_back(std::string("deviceData.") + k);
  }
  for (int i = 0; i < 24; ++i) expected.push_back("alarmFlags[" + std::to_string(i) + "]");
  for (const char* k : {"collectorName", "softwareVersion", "manufacturerName", "protocolVersion",
                        "deviceAddress", "versionNote"}) {
    expected.push_back(std::string("deviceInfo.") + k);
  }
  // The per-command and per-unit figures have keys of their own for each
  // command and unit heard.
  std::vector<std::string> actual;
  // The figures set aside here depend on which commands and units were heard, so their paths are
  // checked one by one below. rfind with position 0 matches only at the start of the path.
  for (const auto& [path, leaf] : doc.leaves) {
    if (path.rfind("perCommand.", 0) != 0 && path.rfind("perUnit[", 0) != 0) actual.push_back(path);
  }
  EXPECT_EQ(doc.Int("perUnit[0].address"), 1);
  EXPECT_EQ(doc.Text("perUnit[0].perCommand.commands[0].command"), "0x43");
  // Text gives "<absent>" for a path the document lacks, which proves the list ends after one
  // unit.
  EXPECT_EQ(doc.Text("perUnit[1].address"), "<absent>");
  EXPECT_EQ(doc.Text("perCommand.commands[0].command"), "0x43");
  EXPECT_EQ(doc.Text("perCommand.commands[1].command"), "<absent>");
  // Only expected is sorted; actual keeps the order of doc.leaves, so that walk must yield paths
  // in plain string order. There alarmFlags[10] comes before alarmFlags[1], since '0' sorts below
  // ']'.
  std::sort(expected.begin(), expected.end());
  // Comparing whole vectors fails on an extra key as well as on a missing one, so a new JSON field
  // has to be added to the list above.
  EXPECT_EQ(actual, expected);
  // The records' defaults, but for what the 0x43 answer brought.
  EXPECT_EQ(doc.Int("deviceData.indoorTemp"), 240);
  EXPECT_EQ(doc.Int("deviceData.clockYear"), 2012);
  EXPECT_EQ(doc.Int("deviceData.powerState"), 1);
}

}  // namespace
}  // namespace zelvan::e2e
