// zelvan-cli's per-command figures and --record DIR against zelvan-sim:
// the figures of a known run, a row per attempt, the decoded values, the
// alarms in the order they came, and recordings that cannot be written.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/CliTestSupport.h"
#include "support/RecordingFiles.h"

namespace zelvan::e2e {
namespace {

namespace fs = std::filesystem;

// "Tx:7e 21 01 60 4d ..." -> "0x4D", as the recording names the command.
std::string CommandOf(const std::string& txLine) {
  std::string code = txLine.substr(15, 2);
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "0x" + code;
}

std::string Tenths(long long tenths) {
  const long long whole = tenths / 10;
  const long long tenth = tenths < 0 ? -tenths % 10 : tenths % 10;
  return (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth);
}

TEST(CliPerCommand, JsonCountsEachCommandsTransactionsAttemptsAndFailures) {
  SimProcess sim({"--steady", "--silent", "47"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--fast", "--json", "poll", "--cycles", "1"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  const struct {
    const char* command;
    long long attempts, answered, noAnswer, timedAnswers;
  } expected[] = {{"0x42", 1, 1, 0, 1}, {"0x43", 1, 1, 0, 1}, {"0x47", 4, 0, 4, 0},
                  {"0x4D", 1, 1, 0, 1}, {"0x82", 1, 1, 0, 1}, {"0x83", 1, 1, 0, 1}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    const std::string at = "perCommand.commands[" + std::to_string(i) + "].";
    SCOPED_TRACE(e.command);
    EXPECT_EQ(doc.Text(at + "command"), e.command);
    EXPECT_EQ(doc.Int(at + "transactions"), 1);
    EXPECT_EQ(doc.Int(at + "attempts"), e.attempts);
    EXPECT_EQ(doc.Int(at + "answered"), e.answered);
    EXPECT_EQ(doc.Int(at + "failed.noAnswer"), e.noAnswer);
    EXPECT_EQ(doc.Int(at + "failed.checksum"), 0);
    if (e.timedAnswers == 0) {
      EXPECT_EQ(doc.Raw(at + "answerMs"), "null");
    } else {
      EXPECT_EQ(doc.Int(at + "answerMs.count"), e.timedAnswers);
    }
  }
  EXPECT_EQ(doc.Text("perCommand.commands[6].command"), "<absent>");
  EXPECT_EQ(doc.Int("perCommand.total.transactions"), 6);
  EXPECT_EQ(doc.Int("perCommand.total.attempts"), doc.Int("stats.sentCount"));
  EXPECT_EQ(doc.Int("perCommand.total.answered"), doc.Int("stats.answeredCount"));
  EXPECT_EQ(doc.Int("perCommand.total.failed.noAnswer"), 4);
}

// Dropped answers make retries, so rows and transactions differ.
TEST(CliRecord, WritesARowPerAttemptAndTheValuesTheJsonReports) {
  TempDir dir;
  SimProcess sim({"--steady", "--drop", "0.3", "--seed", "5"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--fast", "--json", "--record", dir.Path(), "poll", "--cycles", "2"});
  ASSERT_TRUE(r.finished);
  EXPECT_NE(r.exitCode, 5) << r.err;
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  const std::string folder = RecordingFolder(dir.Path());
  ASSERT_FALSE(folder.empty());
  const Csv frames = ReadCsv(folder + "/frames.csv");
  const Csv values = ReadCsv(folder + "/values.csv");
  ASSERT_EQ(static_cast<long long>(frames.rows.size()), doc.Int("stats.sentCount"));
  EXPECT_GT(frames.rows.size(), 12u) << "no answer was dropped: pick another seed";
  ASSERT_EQ(static_cast<long long>(values.rows.size()), doc.Int("stats.answeredCount"));
  const auto tx = LinesStarting(r.lines, "Tx:");
  long long ok = 0;
  for (size_t i = 0; i < frames.rows.size(); ++i) {
    EXPECT_EQ(frames.At(i, "command"), CommandOf(tx[i])) << i;
    ok += frames.At(i, "result") == "ok";
  }
  EXPECT_EQ(ok, doc.Int("stats.answeredCount"));
  // The last row holds the records as they stand at the end.
  const size_t last = values.rows.size() - 1;
  const struct {
    const char* column;
    const char* json;
    bool tenths;
  } fields[] = {{"indoor_temp_c", "indoorTemp", true},   {"indoor_humidity_pct", "indoorHumidity", true},
                {"outdoor_temp_c", "outdoorTemp", true}, {"temp_setpoint_c", "tempSetpoint", true},
                {"power_state", "powerState", false},    {"unit_role", "unitRole", false},
                {"module_clock_year", "clockYear", false}};
  for (const auto& f : fields) {
    const long long value = doc.Int(std::string("deviceData.") + f.json);
    EXPECT_EQ(values.At(last, f.column), f.tenths ? Tenths(value) : std::to_string(value)) << f.column;
  }
}

// The simulator raises alarm 9 from the start; each SIGUSR1 moves its demo
// alarm on by one entry (none, 1, 2, ...).
TEST(CliRecord, AlarmsTheUnitRaisesAndClearsAreRecordedInOrder) {
  TempDir dir;
  SimProcess sim({"--steady", "--alarms", "00,01,00"});
  ASSERT_TRUE(sim.Started());
  CliProcess cli({"--port", sim.PortPath(), "--fast", "--record", dir.Path(), "poll"});
  // Waits for a unit-state answer other than the last one seen (the first
  // time: for any), so each signal is seen to have reached the answers.
  // Every wait is shown the output from its start: lines taken are skipped.
  size_t taken = 0;
  bool afterUnitState = false;
  std::string unitState;
  const auto untilUnitStateChanges = [&] {
    size_t at = 0;
    return cli.WaitForLine(
        [&](const std::string& l) {
          if (at++ < taken) return false;
          ++taken;
          const bool answer = afterUnitState && l.rfind("Rx:7e", 0) == 0;
          afterUnitState = l.rfind("Tx:7e 21 01 60 82", 0) == 0;
          if (!answer || l.substr(0, l.rfind(' ')) == unitState) return false;
          unitState = l.substr(0, l.rfind(' '));  // without its time stamp
          return true;
        },
        kCliTimeoutMs);
  };
  ASSERT_TRUE(untilUnitStateChanges());
  kill(sim.Pid(), SIGUSR1);
  ASSERT_TRUE(untilUnitStateChanges());
  kill(sim.Pid(), SIGUSR1);
  ASSERT_TRUE(untilUnitStateChanges());
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  EXPECT_EQ(cli.ExitCode(), 128 + SIGINT);
  const Csv alarms = ReadCsv(RecordingFolder(dir.Path()) + "/alarms.csv");
  std::vector<std::string> changes;
  for (size_t i = 0; i < alarms.rows.size(); ++i) {
    changes.push_back(alarms.At(i, "entry") + " " + alarms.At(i, "change"));
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"9 raised", "1 raised", "1 cleared", "2 raised"}));
}

// "2026-12-16T07:53:49.849Z" -> milliseconds into its day.
long long DayMs(const std::string& utc) {
  const int h = std::stoi(utc.substr(11, 2));
  const int m = std::stoi(utc.substr(14, 2));
  const int sec = std::stoi(utc.substr(17, 2));
  const int ms = std::stoi(utc.substr(20, 3));
  return ((h * 60LL + m) * 60 + sec) * 1000 + ms;
}

// The recording's write times show the pause: answers come within a few ms,
// so without the gap the four requests would follow each other at once.
// Three units on the line, the third silent: each is polled in turn, the
// silent one is passed over after its first read each cycle, and every
// figure, row and value is the unit's own.
TEST(CliPollUnits, EachOfThreeUnitsIsPolledInTurnWithItsOwnFiguresRowsAndValues) {
  TempDir dir;
  SimProcess sim({"--steady", "--address", "1,2", "--alarms", "01,00,00"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--fast", "--json", "--record", dir.Path(), "--address", "1,2,3",
                                  "poll", "--cycles", "2"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);  // the silent unit's reads went unanswered
  std::vector<std::string> sent;  // "address command" of each Tx line
  for (const std::string& tx : LinesStarting(r.lines, "Tx:")) sent.push_back(tx.substr(9, 2) + " " + tx.substr(15, 2));
  std::vector<std::string> cycle = {"01 42", "01 43", "01 47", "01 4d", "01 82", "01 83",
                                    "02 42", "02 43", "02 47", "02 4d", "02 82", "02 83",
                                    "03 42", "03 42", "03 42", "03 42"};
  std::vector<std::string> expected = cycle;
  expected.insert(expected.end(), cycle.begin(), cycle.end());
  EXPECT_EQ(sent, expected);

  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  const struct {
    long long address, transactions, answered;
    bool decoded;
  } units[] = {{1, 12, 12, true}, {2, 12, 12, true}, {3, 2, 0, false}};
  for (size_t i = 0; i < std::size(units); ++i) {
    const std::string at = "perUnit[" + std::to_string(i) + "].";
    SCOPED_TRACE(at);
    EXPECT_EQ(doc.Int(at + "address"), units[i].address);
    EXPECT_EQ(doc.Int(at + "perCommand.total.transactions"), units[i].transactions);
    EXPECT_EQ(doc.Int(at + "perCommand.total.answered"), units[i].answered);
    EXPECT_EQ(doc.Int(at + "deviceData.indoorTemp"), units[i].decoded ? 253 : -999999);
    EXPECT_EQ(doc.Int(at + "alarmFlags[0]"), units[i].decoded ? 1 : -999999);
    EXPECT_EQ(doc.Int(at + "alarmFlags[1]"), units[i].decoded ? 0 : -999999);
  }
  EXPECT_EQ(doc.Text("perUnit[3].address"), "<absent>");
  EXPECT_EQ(doc.Int("stats.sentCount"), 32);  // the top-level figures are the line's
  EXPECT_EQ(doc.Int("deviceData.indoorTemp"), 253);

  const std::string folder = RecordingFolder(dir.Path());
  ASSERT_FALSE(folder.empty());
  std::map<std::string, int> frames, values;
  const Csv frameRows = ReadCsv(folder + "/frames.csv");
  for (size_t i = 0; i < frameRows.rows.size(); ++i) ++frames[frameRows.At(i, "address")];
  const Csv valueRows = ReadCsv(folder + "/values.csv");
  for (size_t i = 0; i < valueRows.rows.size(); ++i) ++values[valueRows.At(i, "address")];
  EXPECT_EQ(frames, (std::map<std::string, int>{{"1", 12}, {"2", 12}, {"3", 8}}));
  EXPECT_EQ(values, (std::map<std::string, int>{{"1", 12}, {"2", 12}}));
  // Each unit's alarm is raised once, in its own rows: no unit's flags clear another's.
  const Csv alarms = ReadCsv(folder + "/alarms.csv");
  std::vector<std::string> raised;
  for (size_t i = 0; i < alarms.rows.size(); ++i)
    raised.push_back(alarms.At(i, "address") + " " + alarms.At(i, "entry") + " " + alarms.At(i, "change"));
  EXPECT_EQ(raised, (std::vector<std::string>{"1 1 raised", "2 1 raised"}));
}

TEST(CliGap, PausesBetweenTransactions) {
  TempDir dir;
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--fast", "--gap", "300", "--record", dir.Path(), "read-info"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Csv frames = ReadCsv(RecordingFolder(dir.Path()) + "/frames.csv");
  ASSERT_EQ(frames.rows.size(), 4u);
  for (size_t i = 1; i < frames.rows.size(); ++i) {
    const long long apart = DayMs(frames.At(i, "utc_time")) - DayMs(frames.At(i - 1, "utc_time"));
    EXPECT_GE((apart + 86400000) % 86400000, 300) << i;
  }
}

TEST(CliRecord, FolderThatCannotBeMadeExitsFiveBeforeAnythingIsSentAndSaysWhy) {
  TempDir dir;
  const std::string file = dir.Path() + "/a-file";
  std::ofstream(file) << "not a folder";
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const struct {
    std::string parent;
    std::string message;
  } cases[] = {
      // A mistyped path is not made: only the recording's own folder is.
      {dir.Path() + "/missing/recordings",
       "the folder " + dir.Path() + "/missing/recordings does not exist; only the recording's own "
       "folder is made in it"},
      {file + "/recordings",
       "cannot make a folder in " + file + "/recordings: a part of that path is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parent);
    const CliResult r = RunOn(sim, {"--record", c.parent, "send", "42"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.err, "zelvan-cli: cannot record: " + c.message + "\n");
    EXPECT_TRUE(r.lines.empty());
  }
  EXPECT_FALSE(fs::exists(dir.Path() + "/missing"));
}

// A file-size limit makes the kernel refuse a write (EFBIG) once the
// values table has a few rows; the poll goes on to its end regardless.
TEST(CliRecord, WriteErrorStopsTheRecordingSaysSoAndTheRunEndsWithFive) {
  TempDir dir;
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  CliProcess cli({"-c", "ulimit -f 4 && trap '' XFSZ && exec \"$0\" \"$@\"", ZELVAN_CLI_PATH,
                  "--port", sim.PortPath(), "--fast", "--json", "--record", dir.Path(), "poll",
                  "--cycles", "10"},
                 "/bin/sh");
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  EXPECT_EQ(cli.ExitCode(), 5);
  const std::string err = cli.Stderr();
  EXPECT_EQ(err.rfind("zelvan-cli: the recording stopped on a write error: ", 0), 0u) << err;
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  const JsonDoc doc = LastJson(cli.Lines());
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("result"), 0);
  EXPECT_EQ(doc.Int("stats.sentCount"), 60);
  const Csv frames = ReadCsv(RecordingFolder(dir.Path()) + "/frames.csv");
  EXPECT_LT(frames.rows.size(), 60u);
}

}  // namespace
}  // namespace zelvan::e2e
