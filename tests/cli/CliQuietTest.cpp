// zelvan-cli --quiet and --log FILE against zelvan-sim: no traffic on
// stdout, a line on stderr for each event that matters, the summary, and
// the traffic in the file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/CliTestSupport.h"
#include "support/TempDir.h"

namespace zelvan::e2e {
namespace {

std::vector<std::string> ErrLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The unit leaves 47 unanswered: it answers, stops, answers again.
TEST(CliQuiet, EventsGoToStderrTheSummaryToStdoutAndTheTrafficToTheLogFile) {
  TempDir dir;
  const std::string log = dir.Path() + "/traffic.log";
  SimProcess sim({"--steady", "--silent", "47"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--fast", "--quiet", "--log", log, "poll", "--cycles", "1"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ErrLines(r.err), (std::vector<std::string>{"zelvan-cli: unit 1 answers",
                                                       "zelvan-cli: unit 1 stopped answering",
                                                       "zelvan-cli: unit 1 answers again"}));
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "summary: 9 sent, 5 answered, 4 failed, failure rate 44.44 %",
                         "unit 1: 6 transactions, 5 of 9 attempts answered, answering"}));
  const std::vector<std::string> traffic = FileLines(log);
  EXPECT_EQ(LinesStarting(traffic, "Tx:").size(), 9u);
  EXPECT_EQ(LinesStarting(traffic, "Rx:").size(), 9u);  // one per attempt, empty when silent
  ASSERT_FALSE(traffic.empty());
  EXPECT_EQ(traffic[0].rfind("Tx:7e 21 01 60 42", 0), 0u) << traffic[0];
}

// A unit behind a network name that hangs up after nine answers and takes
// the next connection: one line for the loss, one for the return, and the
// poll's twelve reads all answered. The fixed wait puts the hang-up in the
// wait after an answer, so no read is lost with it.
TEST(CliQuiet, APortLostAndBackIsALineEachAndThePollCarriesOn) {
  SimProcess unit({"--steady", "--listen", "0", "--hangup-after", "9"});
  ASSERT_TRUE(unit.Started());
  const CliResult r = RunCli({"--port", unit.PortPath(), "--quiet", "poll", "--cycles", "2", "--reconnect"},
                             kCliTimeoutMs);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string port = "\"" + unit.PortPath() + "\"";
  EXPECT_EQ(ErrLines(r.err), (std::vector<std::string>{"zelvan-cli: unit 1 answers",
                                                       "zelvan-cli: the port was lost: " + port,
                                                       "zelvan-cli: the port is back: " + port}));
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "summary: 12 sent, 12 answered, 0 failed, failure rate 0.00 %",
                         "unit 1: 12 transactions, 12 of 12 attempts answered, answering"}));
}

TEST(CliQuiet, ALogFileThatCannotBeOpenedEndsTheRunBeforeThePortIsOpened) {
  const CliResult r = RunCli({"--port", "/nonexistent-port", "--log", "/nonexistent-dir/traffic.log", "poll"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "zelvan-cli: cannot write the traffic log /nonexistent-dir/traffic.log: No such file or directory\n");
}

}  // namespace
}  // namespace zelvan::e2e
