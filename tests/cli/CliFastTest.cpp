// zelvan-cli --fast and scan against zelvan-sim: waits that end at the
// answer, late answers dropped before the next request, one attempt per
// address, credited only to the address that answered.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/CliTestSupport.h"

namespace zelvan::e2e {
namespace {

struct TimedRun {
  CliResult result;
  double seconds = 0;
};

TimedRun RunTimed(const SimProcess& sim, std::vector<std::string> args) {
  args.insert(args.begin(), {"--port", sim.PortPath()});
  CliProcess cli(args);
  TimedRun run;
  run.result.finished = cli.Started() && cli.Finish(kCliTimeoutMs);
  run.result.exitCode = cli.ExitCode();
  run.result.lines = cli.Lines();
  run.result.err = cli.Stderr();
  run.seconds = cli.WallSeconds();
  return run;
}

// The log without its time stamps, and with the clock answer (which tells
// the time) cut to its length.
std::vector<std::string> Comparable(const std::vector<std::string>& lines) {
  std::vector<std::string> out = Unstamped(lines);
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i - 1].rfind("Tx:7e 21 01 60 4d", 0) == 0 && out[i].rfind("Rx:", 0) == 0) {
      out[i] = "Rx: clock answer of " + std::to_string(out[i].size()) + " characters";
    }
  }
  return out;
}

// Six fixed waits at 9600 baud take 3 s; each fast one ends with its
// answer, a few ms after the request. The bound only tells the two apart.
TEST(CliFast, PollCycleEndsEachWaitAtItsAnswerAndLogsWhatTheFixedWaitLogs) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const TimedRun fixed = RunTimed(sim, {"poll", "--cycles", "1"});
  const TimedRun fast = RunTimed(sim, {"--fast", "poll", "--cycles", "1"});
  ASSERT_TRUE(fixed.result.finished && fast.result.finished);
  EXPECT_EQ(fast.result.exitCode, 0);
  EXPECT_EQ(LinesStarting(fast.result.lines, "Tx:").size(), 6u);
  EXPECT_EQ(Comparable(fast.result.lines), Comparable(fixed.result.lines));
  EXPECT_GE(fixed.seconds, 3.0);
  EXPECT_LT(fast.seconds, 2.0);
}

// Answers come 800 ms after each request, past the 500 ms wait. Fixed mode
// takes each in the next attempt's wait; fast mode drops it within the
// quiet-line guard (the wait and the gap after the attempt, from the last
// byte) and sends again only then, so no answer is taken at all.
TEST(CliFast, LateAnswerIsDroppedBeforeTheRetryNotTakenAsItsAnswer) {
  SimProcess sim({"--steady", "--delay", "800"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--fast", "--gap", "100", "--json", "send", "4F"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  const std::vector<std::string> log = LogLines(r.lines);
  std::vector<std::string> kinds;
  for (const std::string& line : log) {
    if (line.rfind("Tx:", 0) == 0) kinds.push_back("Tx");
    if (line.rfind("Drop:7e ", 0) == 0) kinds.push_back("Drop");
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"Tx", "Drop", "Tx", "Drop", "Tx", "Drop", "Tx"}));
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("stats.sentCount"), 4);
  EXPECT_EQ(doc.Int("stats.answeredCount"), 0);
  EXPECT_EQ(doc.Int("perCommand.total.failed.noAnswer"), 4);
  EXPECT_EQ(doc.Int("perCommand.total.drops"), 3);
  EXPECT_EQ(doc.Int("perCommand.total.lateAnswers"), 0);
}

// A unit that answers every request for 01 as address 02: fast mode refuses
// each answer (and so records no value under address 1); the fixed wait
// takes it, as it always has.
TEST(CliFast, AnAnswerFromAnotherAddressIsRefusedInFastModeOnly) {
  SimProcess sim({"--steady", "--answer-as", "2"});
  ASSERT_TRUE(sim.Started());
  const struct {
    std::vector<std::string> mode;
    int exitCode, answered, foreign;
  } cases[] = {{{"--fast"}, 1, 0, 4}, {{}, 0, 1, 0}};
  for (const auto& c : cases) {
    std::vector<std::string> args = c.mode;
    args.insert(args.end(), {"--json", "send", "42"});
    const CliResult r = RunOn(sim, args);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.mode.size();
    const JsonDoc doc = LastJson(r.lines);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int("stats.answeredCount"), c.answered) << c.mode.size();
    EXPECT_EQ(doc.Int("perCommand.total.failed.lateOrForeign"), c.foreign) << c.mode.size();
    EXPECT_EQ(doc.Int("deviceData.indoorTemp"), c.answered != 0 ? 253 : 240) << c.mode.size();
  }
}

// A unit that answers nothing and writes without pause: the first attempt
// goes out and is unanswered; the quiet-line guard then never sees a quiet
// wait, and each later attempt fails after three of them with nothing sent.
TEST(CliFast, ALineThatNeverGoesQuietFailsEachRetryUnsentWithItsOwnCause) {
  SimProcess sim({"--jabber", "--drop", "1"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--fast", "--json", "send", "42"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  const std::vector<std::string> log = LogLines(r.lines);
  EXPECT_EQ(LinesStarting(log, "Tx:").size(), 1u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "(线路不静，未发送)"), 3);
  EXPECT_FALSE(LinesStarting(log, "Drop:").empty());
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("stats.sentCount"), 1);
  EXPECT_EQ(doc.Int("stats.failureCount"), 1);
  EXPECT_EQ(doc.Int("perCommand.total.attempts"), 4);
  EXPECT_EQ(doc.Int("perCommand.total.failed.noAnswer"), 1);
  EXPECT_EQ(doc.Int("perCommand.total.failed.lineNeverQuiet"), 3);
}

// A unit that answers after the probe's wait is not credited to the next
// address: its answer is dropped before that address is asked.
TEST(CliScan, LateAnswersAreCreditedToNoAddress) {
  const struct {
    std::vector<std::string> sim, scan;
  } cases[] = {
      {{"--steady", "--address", "1,2,7", "--pace", "--turnaround", "520"}, {"--from", "1", "--to", "10"}},
      {{"--steady", "--delay", "70"}, {"--from", "1", "--to", "3", "--timeout", "50"}},
  };
  for (const auto& c : cases) {
    SimProcess sim(c.sim);
    ASSERT_TRUE(sim.Started());
    std::vector<std::string> args{"--json", "scan"};
    args.insert(args.end(), c.scan.begin(), c.scan.end());
    const CliResult r = RunOn(sim, args);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << c.scan[3];
    EXPECT_EQ(r.lines, std::vector<std::string>{"{\"units\": []}"}) << c.scan[3];
  }
}

TEST(CliScan, FindsExactlyTheUnitsOnTheLineWithTheirVersionAndMakerTexts) {
  SimProcess sim({"--steady", "--address", "1,2,7"});
  ASSERT_TRUE(sim.Started());
  const CliResult json = RunOn(sim, {"--json", "scan", "--from", "1", "--to", "8", "--timeout", "150"});
  ASSERT_TRUE(json.finished);
  EXPECT_EQ(json.exitCode, 0);
  ASSERT_EQ(json.lines.size(), 1u) << "the scan prints its report only";
  const JsonDoc doc = LastJson(json.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  const int expected[] = {1, 2, 7};
  for (size_t i = 0; i < 3; ++i) {
    const std::string unit = "units[" + std::to_string(i) + "].";
    EXPECT_EQ(doc.Int(unit + "address"), expected[i]);
    EXPECT_EQ(doc.Text(unit + "protocolVersion"), "0x21");
    EXPECT_EQ(doc.Text(unit + "collectorName"), "ZV-SIM");
    EXPECT_EQ(doc.Text(unit + "softwareVersion"), "V1.0");
    EXPECT_EQ(doc.Text(unit + "manufacturerName"), "Zelvan Sim 泽尔文");
  }
  EXPECT_EQ(doc.leaves.count("units[3].address"), 0u);

  const CliResult table = RunOn(sim, {"scan", "--from=1", "--to=8", "--timeout=150"});
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_EQ(table.lines, (std::vector<std::string>{
                             "address  protocol  collector  software  manufacturer",
                             "1        0x21      ZV-SIM     V1.0      Zelvan Sim 泽尔文",
                             "2        0x21      ZV-SIM     V1.0      Zelvan Sim 泽尔文",
                             "7        0x21      ZV-SIM     V1.0      Zelvan Sim 泽尔文"}));
}

// Twenty silent addresses at the fixed 500 ms would take 10 s.
TEST(CliScan, LineWithNoUnitAtTheAddressesExitsOneSayingSo) {
  SimProcess sim({"--steady", "--address", "30"});
  ASSERT_TRUE(sim.Started());
  const TimedRun table = RunTimed(sim, {"scan", "--to", "20", "--timeout", "50"});
  ASSERT_TRUE(table.result.finished);
  EXPECT_EQ(table.result.exitCode, 1);
  EXPECT_EQ(table.result.lines,
            std::vector<std::string>{"no unit answered at addresses 1 to 20"});
  EXPECT_LT(table.seconds, 5.0);

  const CliResult json = RunOn(sim, {"--json", "scan", "--from", "28", "--to", "29"});
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_EQ(json.lines, std::vector<std::string>{"{\"units\": []}"});
  EXPECT_EQ(json.err, "zelvan-cli: no unit answered at addresses 28 to 29\n");
}

}  // namespace
}  // namespace zelvan::e2e
