// zelvan-cli ended before its command is done: by SIGINT/SIGTERM, by a unit
// that hangs up, by an output that cannot be written. Each ends at once,
// sends nothing more, and says how it ended in its status.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "support/CliTestSupport.h"
#include "support/TempDir.h"

namespace zelvan::e2e {
namespace {

bool IsTx(const std::string& line) { return line.rfind("Tx:", 0) == 0; }

// The requests that reached a simulator started with --trace, found after
// the CLI under test has ended: a second CLI's 0x47, answered, proves the
// simulator has read everything written before it.
long long RequestsOnTheWire(SimProcess& sim) {
  const CliResult barrier = RunOn(sim, {"send", "47"});
  if (barrier.exitCode != 0) return -1;
  return static_cast<long long>(TraceCount(sim.TakeStderr(), "rx ")) - 1;
}

// The JSON report agrees with the log: every request logged and counted,
// every attempt parsed, "result" 1 exactly when an attempt failed.
void ExpectReportMatchesLog(const std::vector<std::string>& output) {
  const std::vector<std::string> log = LogLines(output);
  const auto tx = LinesStarting(log, "Tx:");
  EXPECT_EQ(LinesStarting(log, "Rx:").size(), tx.size());
  const JsonDoc doc = LastJson(output);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("stats.sentCount"), static_cast<long long>(tx.size()));
  EXPECT_EQ(doc.Int("result"), doc.Int("stats.failureCount") > 0 ? 1 : 0);
}

struct SignalCase {
  const char* what;
  int signal;
  std::vector<std::string> simArgs;
  std::vector<std::string> cliArgs;
};

// At 1 baud one attempt waits 25 minutes, at 96 baud 15.6 s: finishing
// within the test's limit shows the wait was abandoned.
TEST(CliStop, SignalAbandonsTheWaitSendsNothingMoreAndExitsWith128PlusTheSignal) {
  const SignalCase cases[] = {
      {"send at 1 baud", SIGINT, {"--steady", "--silent", "42"}, {"--baud", "1", "send", "42"}},
      {"send at 96 baud", SIGTERM, {"--steady", "--silent", "42"}, {"--baud", "96", "send", "42"}},
      {"read-info at 1 baud", SIGTERM, {"--steady", "--silent", "4d"}, {"--baud", "1", "read-info"}},
      {"set-param at 1 baud", SIGINT, {"--steady", "--silent", "49"},
       {"--baud", "1", "set-param", "temp-setpoint", "250"}},
      // Fast mode sleeps on the answer and the signals at once.
      {"fast send at 1 baud", SIGINT, {"--steady", "--silent", "42"},
       {"--fast", "--baud", "1", "send", "42"}},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> simArgs = c.simArgs;
    simArgs.push_back("--trace");
    SimProcess sim(simArgs);
    ASSERT_TRUE(sim.Started());
    std::vector<std::string> args = {"--port", sim.PortPath(), "--json"};
    args.insert(args.end(), c.cliArgs.begin(), c.cliArgs.end());
    CliProcess cli(args);
    ASSERT_TRUE(cli.WaitForLine(IsTx, kCliTimeoutMs));
    cli.Signal(c.signal);
    ASSERT_TRUE(cli.Finish(kCliTimeoutMs)) << "the signal did not end the wait";
    EXPECT_EQ(cli.ExitCode(), 128 + c.signal);
    // The attempt under way is logged and counted as failed, and is the
    // only request made.
    ExpectReportMatchesLog(cli.Lines());
    const JsonDoc doc = LastJson(cli.Lines());
    EXPECT_EQ(doc.Int("result"), 1);
    EXPECT_EQ(doc.Int("stats.sentCount"), 1);
    EXPECT_EQ(RequestsOnTheWire(sim), 1);
  }
}

TEST(CliStop, EndlessPollEndedByASignalReportsItsFailuresInResultAndStatus) {
  const struct {
    int signal;
    std::vector<std::string> simArgs;
    const char* waitFor;  // the line after which the signal is sent
    long long minFailures;
  } cases[] = {
      // 0x43 unanswered: its transaction has failed all four attempts.
      {SIGTERM, {"--steady", "--silent", "43", "--trace"}, "Fail(4)", 4},
      // Every answer comes; at most the attempt cut short is unanswered.
      {SIGINT, {"--steady", "--trace"}, "Tx:", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waitFor);
    SimProcess sim(c.simArgs);
    ASSERT_TRUE(sim.Started());
    CliProcess cli({"--port", sim.PortPath(), "--json", "poll"});
    const std::string prefix = c.waitFor;
    ASSERT_TRUE(cli.WaitForLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; },
                                kCliTimeoutMs));
    cli.Signal(c.signal);
    ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
    EXPECT_EQ(cli.ExitCode(), 128 + c.signal);
    ExpectReportMatchesLog(cli.Lines());
    const JsonDoc doc = LastJson(cli.Lines());
    EXPECT_GE(doc.Int("stats.failureCount"), c.minFailures);
    if (c.minFailures == 0) {
      EXPECT_LE(doc.Int("stats.failureCount"), 1);
    }
    EXPECT_EQ(RequestsOnTheWire(sim), doc.Int("stats.sentCount"));
  }
}

// A unit that writes without pause and never answers, on a pseudo-terminal
// and on a TCP port, polled fast (the signal comes while the guard reads
// the flood) and with the fixed wait (while the receive thread does): the
// run still ends with 128 + the signal and its report.
TEST(CliStop, ALineThatNeverGoesQuietIsStillEndedByASignal) {
  const struct {
    std::vector<std::string> line, mode;
    const char* waitFor;
    int signal;
  } cases[] = {
      {{}, {"--fast"}, "Drop:", SIGINT},
      {{"--listen", "0"}, {"--fast"}, "Drop:", SIGTERM},
      {{}, {}, "Tx:", SIGTERM},
      {{"--listen", "0"}, {}, "Tx:", SIGINT},
  };
  for (const auto& c : cases) {
    const std::string what = (c.line.empty() ? "pty" : "tcp") + std::string(c.mode.empty() ? " fixed" : " fast");
    SCOPED_TRACE(what);
    std::vector<std::string> simArgs{"--jabber", "--drop", "1"};
    simArgs.insert(simArgs.end(), c.line.begin(), c.line.end());
    SimProcess sim(simArgs);
    ASSERT_TRUE(sim.Started());
    std::vector<std::string> args{"--port", sim.PortPath(), "--json"};
    args.insert(args.end(), c.mode.begin(), c.mode.end());
    args.push_back("poll");
    CliProcess cli(args);
    const std::string prefix = c.waitFor;
    ASSERT_TRUE(cli.WaitForLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; },
                                kCliTimeoutMs));
    cli.Signal(c.signal);
    ASSERT_TRUE(cli.Finish(kCliTimeoutMs)) << "the signal did not end the run";
    EXPECT_EQ(cli.ExitCode(), 128 + c.signal);
    const JsonDoc doc = LastJson(cli.Lines());
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int("stats.answeredCount"), 0);
  }
}

// The old console ran all its cycles against the vanished unit (over a
// minute for ten), or forever without --cycles; at 1 baud the first wait
// alone lasts 25 minutes.
TEST(CliStop, UnitHangingUpEndsThePollAtOnceWithStatusThree) {
  const struct {
    int hangupAfter;
    std::vector<std::string> cliArgs;
  } cases[] = {
      {3, {"--json", "poll", "--cycles", "10"}},
      {5, {"--json", "poll"}},
      {1, {"--baud", "1", "--json", "poll"}},
      {1, {"--fast", "--baud", "1", "--json", "poll"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.cliArgs));
    SimProcess sim({"--steady", "--hangup-after", std::to_string(c.hangupAfter)});
    ASSERT_TRUE(sim.Started());
    const CliResult r = RunOn(sim, c.cliArgs);
    ASSERT_TRUE(r.finished) << "the CLI went on after the hang-up";
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("the port was lost"), std::string::npos) << r.err;
    ExpectReportMatchesLog(r.lines);
    // The last answer may still arrive or be lost with the line; after the
    // hang-up at most the request under way was made.
    const JsonDoc doc = LastJson(r.lines);
    const long long answered = doc.Int("stats.answeredCount");
    EXPECT_TRUE(answered == c.hangupAfter || answered == c.hangupAfter - 1) << answered;
    EXPECT_LE(doc.Int("stats.sentCount"), answered + 1);
  }
}

// The shell puts the CLI's stdout where the case says.
CliResult RunWithStdout(const SimProcess& sim, const std::string& redirect,
                        const std::vector<std::string>& cliArgs) {
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" " + redirect, ZELVAN_CLI_PATH,
                                   "--port", sim.PortPath()};
  args.insert(args.end(), cliArgs.begin(), cliArgs.end());
  CliProcess cli(args, "/bin/sh");
  CliResult r;
  r.finished = cli.Started() && cli.Finish(kCliTimeoutMs);
  r.exitCode = cli.ExitCode();
  r.err = cli.Stderr();
  return r;
}

TEST(CliStop, OutputThatCannotBeWrittenIsReportedAndEndsTheRunWithStatusFour) {
  const struct {
    const char* redirect;
    std::vector<std::string> cliArgs;
    const char* reason;
  } cases[] = {
      {">/dev/full", {"--json", "poll", "--cycles", "1"}, "No space left on device"},
      {">&-", {"--json", "poll", "--cycles", "1"}, "Bad file descriptor"},
      // An endless poll has nobody to report to: it ends too.
      {">/dev/full", {"poll"}, "No space left on device"},
      {">&-", {"--help"}, "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.redirect) + " " + ::testing::PrintToString(c.cliArgs));
    SimProcess sim({"--steady", "--trace"});
    ASSERT_TRUE(sim.Started());
    const CliResult r = RunWithStdout(sim, c.redirect, c.cliArgs);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.err, std::string("zelvan-cli: cannot write the output: ") + c.reason + "\n");
    // The first log line fails: nothing is sent after the request it logs.
    EXPECT_LE(RequestsOnTheWire(sim), 1);
  }
}

TEST(CliStop, CyclesTakesAnyIntAndNamesItsLimit) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  for (const char* tooMany : {"2147483648", "99999999999999999999"}) {
    const CliResult r = RunOn(sim, {"poll", "--cycles", tooMany});
    EXPECT_EQ(r.exitCode, 2);
    const std::string expected = std::string("zelvan-cli: --cycles needs a whole number from 1 to ") +
                                 "2147483647; \"" + tooMany + "\" is outside that range\n";
    EXPECT_EQ(r.err.rfind(expected, 0), 0u) << r.err;
  }
  CliProcess cli({"--port", sim.PortPath(), "poll", "--cycles", "2147483647"});
  ASSERT_TRUE(cli.WaitForLine(IsTx, kCliTimeoutMs));
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  EXPECT_EQ(cli.ExitCode(), 130);
}

// A broker that takes the connection and never says a word: the CLI's
// CONNECT waits for a CONNACK that never comes.
class SilentBroker {
 public:
  SilentBroker() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), length) == 0 && ::listen(listener_, 4) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~SilentBroker() {
    if (client_ >= 0) ::close(client_);
    ::close(listener_);
  }
  std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_) + "/z"; }
  // True once a client has connected, within `timeoutMs`.
  bool WaitForClient(int timeoutMs) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
};

// SIGHUP is a closed terminal or ssh session; a reader that went away is a
// failed write. Both end the run as the other stops do, in words.
TEST(CliStop, EachSignalAndAClosedPipeEndTheRunWithItsStatusAndItsWords) {
  enum class When { kAfterTx, kBrokerWaits, kPipeClosed };
  const TempDir dir;
  const std::string plan = dir.Write("plan.toml", "[[step]]\nname = \"r\"\nkind = \"read\"\n");
  const std::string planStopping = "zelvan-cli: stopping after the steps under way; a second signal stops at once\n";
  const struct {
    const char* what;
    When when;
    int signal;
    std::vector<std::string> cliArgs;
    int exitCode;
    const char* err;  // all of stderr
    bool report;      // the JSON report ends stdout
  } cases[] = {
      {"SIGHUP in a poll", When::kAfterTx, SIGHUP, {"--json", "poll"}, 129, "", true},
      {"SIGHUP in a fast poll", When::kAfterTx, SIGHUP, {"--fast", "--json", "poll"}, 129, "", true},
      {"SIGINT while a required broker is silent", When::kBrokerWaits, SIGINT,
       {"--mqtt-required", "--json", "send", "42"}, 130, "", false},
      {"SIGTERM while a required broker is silent", When::kBrokerWaits, SIGTERM,
       {"--mqtt-required", "--json", "send", "42"}, 143, "", false},
      {"SIGHUP while a required broker is silent", When::kBrokerWaits, SIGHUP,
       {"--mqtt-required", "poll"}, 129, "", false},
      {"SIGINT while a required broker is silent, in a plan run", When::kBrokerWaits, SIGINT,
       {"--mqtt-required", "--json", "test", plan}, 130, planStopping.c_str(), false},
      {"poll | head -c 1", When::kPipeClosed, 0, {"poll"}, 4,
       "zelvan-cli: cannot write the output: Broken pipe\n", false},
      {"fast poll | head -c 1", When::kPipeClosed, 0, {"--fast", "--json", "poll"}, 4,
       "zelvan-cli: cannot write the output: Broken pipe\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimProcess sim({"--steady"});
    ASSERT_TRUE(sim.Started());
    SilentBroker broker;
    std::vector<std::string> args = {"--port", sim.PortPath()};
    if (c.when == When::kBrokerWaits) args.insert(args.end(), {"--mqtt", broker.Url()});
    args.insert(args.end(), c.cliArgs.begin(), c.cliArgs.end());
    if (c.when == When::kPipeClosed) {
      // pipefail: the status is the CLI's, not head's.
      args.insert(args.begin(), {"-c", "set -o pipefail; \"$0\" \"$@\" | head -c 1 >/dev/null",
                                 ZELVAN_CLI_PATH});
    }
    CliProcess cli(args, c.when == When::kPipeClosed ? "/bin/bash" : "");
    ASSERT_TRUE(cli.Started());
    if (c.when == When::kAfterTx) ASSERT_TRUE(cli.WaitForLine(IsTx, kCliTimeoutMs));
    if (c.when == When::kBrokerWaits) ASSERT_TRUE(broker.WaitForClient(kCliTimeoutMs));
    if (c.signal != 0) cli.Signal(c.signal);
    ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
    EXPECT_EQ(cli.ExitCode(), c.exitCode);
    EXPECT_EQ(cli.Stderr(), c.err);
    if (c.report) {
      ExpectReportMatchesLog(cli.Lines());
    } else if (c.when == When::kBrokerWaits) {
      EXPECT_TRUE(cli.Lines().empty()) << "nothing sent before the broker answered";
    }
  }
}

}  // namespace
}  // namespace zelvan::e2e
