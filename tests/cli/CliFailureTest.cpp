// zelvan-cli against a simulator that fails: silent, corrupt, late, or a
// port that cannot be opened.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

#include "support/CliTestSupport.h"

namespace zelvan::e2e {
namespace {

// Printed right after an empty Rx: line. The tests compare it as a whole line, byte for byte, so a
// change to the tool's wording must be made here too.
constexpr const char* kNoData = "(没有收到有效数据)";
// Printed after an Rx: line whose frame was accepted. It is the last line of a successful send,
// and it must be absent when every answer is bad.
constexpr const char* kMatched = "(命令一致)";

// Matches whole lines only, so a line that still carries its time stamp or any extra text is not
// counted. std::count returns a signed difference; the cast lets callers compare the result with
// unsigned literals such as 0u.
size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The simulator stays silent for command 42 only, so the tool runs through its full set of
// attempts. The test fixes the log line by line and then checks that the counters in the final
// document tell the same story.
TEST(CliFailure, SilentDeviceGetsFourAttemptsEachLoggedAndCounted) {
  SimProcess sim({"--steady", "--silent", "42"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--json", "send", "42"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  std::vector<std::string> expected;
  for (int attempt = 1; attempt <= 4; ++attempt) {
    // Each attempt logs four lines: the request, an empty receive, the no-data text and the
    // numbered failure. Four attempts make 16 lines, and the request is the same frame every time.
    expected.insert(expected.end(), {"Tx:7e 21 01 60 42 00 00 fd b0 0d (T)", "Rx:(T)", kNoData,
                                     "Fail(" + std::to_string(attempt) + "):(T)"});
  }
  // Comparing the whole vectors also fixes the order and rules out extra lines, such as a fifth
  // request or a log line after Fail(4).
  EXPECT_EQ(Unstamped(LogLines(r.lines)), expected);
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("result"), 1);
  EXPECT_EQ(doc.Int("stats.sentCount"), 4);
  EXPECT_EQ(doc.Int("stats.answeredCount"), 0);
  EXPECT_EQ(doc.Int("stats.failureCount"), 4);
  // The rate is text with two decimals: 4 failures of 4 requests sent give 100.00, as 1 of 2 gives
  // 50.00 in the late-answer test below.
  EXPECT_EQ(doc.Text("stats.failureRate"), "100.00");
}

TEST(CliFailure, CorruptAnswersAreLoggedButNotAccepted) {
  SimProcess sim({"--steady", "--corrupt", "1", "--seed", "7"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--json", "send", "43"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  const auto lines = Unstamped(LogLines(r.lines));
  const auto rx = LinesStarting(lines, "Rx:");
  // One Rx: line is expected for each of the four attempts. The count is asserted first, because
  // the loop below would pass without checking anything if the list were empty.
  ASSERT_EQ(rx.size(), 4u);
  for (const std::string& l : rx) EXPECT_NE(l, "Rx:(T)");  // a frame came, but a bad one
  // The Rx: lines show that bytes arrived; the missing accepted text and the four Fail( lines show
  // that none of them was taken as an answer. The tool retries on a bad frame just as it does on
  // silence.
  EXPECT_EQ(Count(lines, kMatched), 0u);
  EXPECT_EQ(LinesStarting(lines, "Fail(").size(), 4u);
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("stats.answeredCount"), 0);
  EXPECT_EQ(doc.Int("deviceData.powerState"), 0);  // nothing decoded
}

TEST(CliFailure, LateAnswerIsTakenByTheNextAttempt) {
  // Answers come 750 ms after each request: after the first 500 ms wait,
  // before the second one ends.
  SimProcess sim({"--steady", "--delay", "750"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--json", "send", "42"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0);
  const auto lines = Unstamped(LogLines(r.lines));
  // Four lines for the failed first attempt and three for the second, which ends at the accepted
  // text with no Fail line. This must be an ASSERT, since the checks below index up to lines[6].
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "Rx:(T)");
  EXPECT_EQ(lines[2], kNoData);
  EXPECT_EQ(lines[3], "Fail(1):(T)");
  EXPECT_EQ(lines[4], "Tx:7e 21 01 60 42 00 00 fd b0 0d (T)");
  // Only the start of the frame is compared here; that it was decoded is checked through
  // indoorTemp below.
  EXPECT_EQ(lines[5].rfind("Rx:7e ", 0), 0u);
  EXPECT_EQ(lines[6], kMatched);
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  // Both requests count as sent, but only one answer was taken although each request gets its own.
  // One failure in two requests gives the 50.00 below.
  EXPECT_EQ(doc.Int("stats.sentCount"), 2);
  EXPECT_EQ(doc.Int("stats.answeredCount"), 1);
  EXPECT_EQ(doc.Text("stats.failureRate"), "50.00");
  // CliFastTest expects 240 in this field when an answer is refused, so 253 shows that the late
  // frame was really decoded and not just logged.
  EXPECT_EQ(doc.Int("deviceData.indoorTemp"), 253);
}

TEST(CliFailure, ReadInfoStopsAtTheFirstFailedRecord) {
  SimProcess sim({"--steady", "--silent", "50"});
  ASSERT_TRUE(sim.Started());
  // The clock is set in a separate run, and the simulator keeps it between runs. That gives the
  // later read-info a year the test knows, so clockYear shows what the 4d record brought before
  // the failure.
  ASSERT_EQ(RunOn(sim, {"set-clock", "2021", "3", "4", "5", "6", "7"}).exitCode, 0);
  const CliResult r = RunOn(sim, {"--json", "read-info"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  std::vector<std::string> codes;
  // Picks the command code out of the logged frame: "Tx:" takes 3 characters and the four bytes
  // before the code take 3 each, so it starts at 3 + 4 * 3 = 15. For "Tx:7e 21 01 60 4d" that
  // gives "4d".
  for (const std::string& tx : LinesStarting(r.lines, "Tx:")) codes.push_back(tx.substr(15, 2));
  // 4d and 4f are answered at the first try, 50 uses up its four attempts, and no further code
  // follows. A tool that went on to the next record would add a seventh entry.
  const std::vector<std::string> expected = {"4d", "4f", "50", "50", "50", "50"};
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(LogLines(r.lines).back(), "读取失败！");
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("result"), 1);
  // What the earlier records brought stays.
  EXPECT_EQ(doc.Int("deviceData.clockYear"), 2021);
  EXPECT_EQ(doc.Text("deviceInfo.protocolVersion"), "0x21");
  // Texts that no answer filled stay empty in the document. The maker's name comes with a 51
  // answer, and 51 is not among the codes sent above.
  EXPECT_EQ(doc.Text("deviceInfo.deviceAddress"), "");
  EXPECT_EQ(doc.Text("deviceInfo.manufacturerName"), "");
}

TEST(CliFailure, PortThatCannotBeOpenedExitsWithTwo) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  // A baud rate the port refuses is one the pseudo-terminal cannot take;
  // a malformed one is refused with the command line (CliMessagesTest).
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "/dev/zelvan-no-such-port", "send", "42"},
      {"--port", "COM99", "send", "42"},
  };
  const std::string prefix = "zelvan-cli: cannot open the port: ";
  for (const auto& args : cases) {
    // Labels a failure with the port and the command code, for example "COM99 42". Every case must
    // therefore keep its port at index 1 and have at least four arguments.
    SCOPED_TRACE(args[1] + " " + args[3]);
    const CliResult r = RunCli(args, kCliTimeoutMs);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    // The extra 1 stands for the closing line end. The prefix followed by nothing but a newline is
    // exactly prefix.size() + 1 long and fails, so at least one character of reason is required.
    EXPECT_GT(r.err.size(), prefix.size() + 1) << "no reason given";
    EXPECT_TRUE(r.lines.empty());
  }
}

TEST(CliFailure, UsageErrorsExitWithTwoAndSendNothing) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"send"},
      {"send", "44"},
      {"send", "4g"},
      {"send", "420"},
      {"send", "42", "43"},
      {"poll", "--cycles", "0"},
      {"poll", "--cycles", "x"},
      {"poll", "--cycles", "-1"},
      {"poll", "--cycles"},
      {"set-param", "fan-speed", "1"},
      {"set-param", "temp-setpoint"},
      {"set-clock", "2020", "1"},
      {"power", "up"},
      {"--bogus", "send", "42"},
      {"--port"},
      {"frobnicate"},
      {"--fast=1", "send", "42"},
      {"--gap", "x", "send", "42"},
      {"--gap", "60001", "send", "42"},
      {"--record", "", "send", "42"},
      {"poll", "--from", "1"},
      {"scan", "--from", "256"},
      {"scan", "--from", "9", "--to", "3"},
      {"scan", "--timeout", "0"},
      {"scan", "--to"},
      {"scan", "all"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> full = args;
    // The lone --port case must stay alone to test a missing value with no port given before it.
    // The size is tested first, so args[0] is not read for the empty case.
    if (!(args.size() == 1 && args[0] == "--port")) {
      // The other cases get a port that exists. Exit code 2 also stands for a port that cannot be
      // opened, so a bad port here would let a case pass for the wrong reason.
      full.insert(full.begin(), {"--port", sim.PortPath()});
    }
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliResult r = RunCli(full, kCliTimeoutMs);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    // One line of reason and a pointer to the usage, not the usage itself.
    EXPECT_EQ(r.err.rfind("zelvan-cli: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nTry 'zelvan-cli --help' for more information.\n"), std::string::npos)
        << r.err;
    // The text searched for above starts with the line end of the reason and closes with its own.
    // A total of two therefore leaves room for one reason line and the pointer, and for no other
    // line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_TRUE(r.lines.empty());
  }
}

// -h and -v are the window's short names too (Qt's help and version).
TEST(CliFailure, BothToolsTakeTheShortAndLongNamesOfHelpAndVersion) {
  // The expected starts are case-sensitive, and the two tools differ: the command line tool prints
  // "usage:" and the simulator "Usage:".
  const struct {
    const char* program;
    const char* arg;
    const char* outStarts;
  } cases[] = {
      {ZELVAN_CLI_PATH, "-h", "usage: zelvan-cli "},   {ZELVAN_CLI_PATH, "--help", "usage: zelvan-cli "},
      {ZELVAN_CLI_PATH, "-v", "zelvan-cli "},          {ZELVAN_CLI_PATH, "--version", "zelvan-cli "},
      {ZELVAN_SIM_PATH, "-h", "Usage: zelvan-sim "},   {ZELVAN_SIM_PATH, "--help", "Usage: zelvan-sim "},
      {ZELVAN_SIM_PATH, "-v", "zelvan-sim "},          {ZELVAN_SIM_PATH, "--version", "zelvan-sim "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arg);
    CliProcess process({c.arg}, c.program);
    ASSERT_TRUE(process.Finish(kCliTimeoutMs));
    EXPECT_EQ(process.ExitCode(), 0);
    ASSERT_FALSE(process.Lines().empty());
    EXPECT_EQ(process.Lines()[0].rfind(c.outStarts, 0), 0u) << process.Lines()[0];
    // Help and version that were asked for are ordinary output with exit code 0, so stderr must
    // stay empty, unlike in the usage errors above.
    EXPECT_EQ(process.Stderr(), "");
  }
}

TEST(CliFailure, SecondOpenOfAnOpenPortFails) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  CliProcess first({"--port", sim.PortPath(), "poll"});
  // A logged request proves that the first process already has the port open. Without this wait
  // the second process could get there first, open the port and succeed.
  ASSERT_TRUE(first.WaitForLine([](const std::string& l) { return l.rfind("Tx:", 0) == 0; },
                                kCliTimeoutMs));
  const CliResult second = RunOn(sim, {"send", "42"});
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 2);
  EXPECT_EQ(second.err.rfind("zelvan-cli: cannot open the port: ", 0), 0u) << second.err;
  // This poll has no --cycles limit, so the test ends it by a signal. The exit code is then 128
  // plus the signal number, 143 where SIGTERM is 15.
  first.Signal(SIGTERM);
  ASSERT_TRUE(first.Finish(kCliTimeoutMs));
  EXPECT_EQ(first.ExitCode(), 128 + SIGTERM);
}

}  // namespace
}  // namespace zelvan::e2e
