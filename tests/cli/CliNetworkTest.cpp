// zelvan-cli on network port names: each way of not connecting named on
// stderr with exit status 2, a signal while connecting, and a unit behind
// zelvan-sim --listen.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/CliTestSupport.h"

namespace zelvan::e2e {
namespace {

// A loopback port whose listening queue one connection of the test's own
// already fills: the next connection is never answered.
class SilentHost {
 public:
  SilentHost() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      return;
    }
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(filler_, reinterpret_cast<sockaddr*>(&a), length) == 0) port_ = ntohs(a.sin_port);
  }
  ~SilentHost() {
    ::close(filler_);
    ::close(listener_);
  }
  std::string Name() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  bool Ok() const { return port_ != 0; }
  // True once someone is connecting (a socket to the port in SYN_SENT),
  // within `timeoutMs`.
  bool SomeoneConnecting(int timeoutMs) const {
    char remote[16];
    std::snprintf(remote, sizeof remote, ":%04X", port_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream table("/proc/net/tcp");
      std::string line;
      while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, rem, state;
        fields >> slot >> local >> rem >> state;
        if (rem.size() > 5 && rem.compare(rem.size() - 5, 5, remote) == 0 && state == "02") return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  int listener_ = -1;
  int filler_ = -1;
  uint16_t port_ = 0;
};

TEST(CliNetwork, EachWayOfNotConnectingIsNamedAndExitsTwo) {
  SimProcess plain({"--steady", "--listen", "0"});  // raw TCP, where RFC 2217 gets no answer
  ASSERT_TRUE(plain.Started());
  std::string rfcOnRaw = plain.PortPath();
  rfcOnRaw.replace(0, 3, "rfc2217");
  SimProcess gone({"--steady", "--listen", "0"});
  ASSERT_TRUE(gone.Started());
  const std::string refused = gone.PortPath();
  gone.Stop();
  const struct {
    std::string name;
    const char* says;
  } cases[] = {
      {refused, "connection refused: nothing listens at that address and port (127.0.0.1:"},
      {"tcp://no-such-host.invalid:4001", "unknown host (no-such-host.invalid: "},
      {"rfc2217://224.0.0.1:4001", "the network or the host is unreachable"},
      {"socket://unit", "not a port name (a serial port, tcp://HOST:PORT, socket://HOST:PORT or rfc2217://HOST:PORT)"},
      {rfcOnRaw, "the device server did not set its line (RFC 2217) (no answer to the RFC 2217 com-port option"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult r = RunCli({"--port", c.name, "send", "42"}, kCliTimeoutMs);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind(std::string("zelvan-cli: cannot open the port: ") + c.says, 0), 0u) << r.err;
    EXPECT_TRUE(r.lines.empty());
  }
}

// The connection would wait 5 s for a host that never answers; the signal
// ends it at once, and the run as a signal ends any run.
TEST(CliNetwork, ASignalWhileConnectingEndsTheRunAtOnce) {
  SilentHost host;
  ASSERT_TRUE(host.Ok());
  CliProcess cli({"--port", host.Name(), "poll"});
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(host.SomeoneConnecting(3000));
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  EXPECT_EQ(cli.ExitCode(), 128 + SIGINT) << cli.Stderr();
  EXPECT_LT(cli.WallSeconds(), 4.0);
  EXPECT_TRUE(cli.Lines().empty()) << "nothing was sent";
}

TEST(CliNetwork, AHostThatNeverAnswersTimesOut) {
  SilentHost host;
  ASSERT_TRUE(host.Ok());
  const CliResult r = RunCli({"--port", host.Name(), "send", "42"}, kCliTimeoutMs);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("zelvan-cli: cannot open the port: connection timed out", 0), 0u) << r.err;
}

TEST(CliNetwork, AUnitBehindSimListenIsPolledAndItsHangUpIsALostPort) {
  SimProcess unit({"--steady", "--listen", "0", "--hangup-after", "8"});
  ASSERT_TRUE(unit.Started());
  const CliResult once = RunCli({"--port", unit.PortPath(), "--json", "poll", "--cycles", "1"}, kCliTimeoutMs);
  EXPECT_EQ(once.exitCode, 0) << once.err;
  EXPECT_EQ(LastJson(once.lines).Int("stats.answeredCount"), 6);
  // Counted again for each connection: eight answers into this one, the unit hangs up.
  const CliResult lost = RunCli({"--port", unit.PortPath(), "--fast", "poll"}, kCliTimeoutMs);
  ASSERT_TRUE(lost.finished);
  EXPECT_EQ(lost.exitCode, 3);
  EXPECT_NE(lost.err.find("the port was lost"), std::string::npos) << lost.err;
}

// The lines of `lines` that start with "Lost(" or "Back(", stamps cut off.
std::vector<std::string> LossesAndReturns(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.rfind("Lost(", 0) == 0 || line.rfind("Back(", 0) == 0) out.push_back(line.substr(0, line.find("):") + 1));
  }
  return out;
}

// A unit behind a network name that hangs up after every five answers and
// takes the next connection at once: the poll waits for the port, opens
// the same name again and carries on, every read answered. With the fixed
// wait the hang-up always falls in the wait after an answer, so no request
// is lost with it.
TEST(CliReconnect, APollCarriesOnAcrossHangUpsOfAUnitThatComesBackOnItsName) {
  SimProcess unit({"--steady", "--listen", "0", "--hangup-after", "5", "--trace"});
  ASSERT_TRUE(unit.Started());
  const CliResult r = RunCli({"--port", unit.PortPath(), "--json", "poll", "--cycles", "2", "--reconnect"},
                             kCliTimeoutMs);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string lost = "Lost(" + unit.PortPath() + ")";
  const std::string back = "Back(" + unit.PortPath() + ")";
  EXPECT_EQ(LossesAndReturns(r.lines), (std::vector<std::string>{lost, back, lost, back}));
  const JsonDoc doc = LastJson(r.lines);
  EXPECT_EQ(doc.Int("stats.sentCount"), 12);
  EXPECT_EQ(doc.Int("stats.answeredCount"), 12);
  const std::string trace = unit.TakeStderr();
  size_t requests = 0;
  for (size_t at = trace.find("rx "); at != std::string::npos; at = trace.find("rx ", at + 1)) ++requests;
  EXPECT_EQ(requests, 12u) << "nothing sent while the port was away";
}

// A serial port that comes back as another pseudo-terminal under the same
// name: the first unit hangs up and exits, taking its link along; a second
// unit makes the link again, to its own pseudo-terminal.
TEST(CliReconnect, APollOpensTheSameNameAgainWhenAnotherUnitTakesItOver) {
  const std::string name = "/tmp/zelvan-reconnect-" + std::to_string(getpid());
  SimProcess first({"--steady", "--link", name, "--hangup-after", "3"});
  ASSERT_TRUE(first.Started());
  CliProcess cli({"--port", name, "--json", "poll", "--cycles", "2", "--reconnect"});
  ASSERT_TRUE(cli.WaitForLine([](const std::string& l) { return l.rfind("Lost(", 0) == 0; }, kCliTimeoutMs));
  SimProcess second({"--steady", "--link", name});
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  EXPECT_EQ(cli.ExitCode(), 0) << cli.Stderr();
  EXPECT_EQ(LossesAndReturns(cli.Lines()), (std::vector<std::string>{"Lost(" + name + ")", "Back(" + name + ")"}));
  const JsonDoc doc = LastJson(cli.Lines());
  EXPECT_EQ(doc.Int("stats.answeredCount"), 12);
  EXPECT_EQ(doc.Int("stats.failureCount"), 0);
}

// Away for good: a signal ends the waiting as it ends any run.
TEST(CliReconnect, ASignalWhileThePortIsAwayEndsTheRun) {
  SimProcess unit({"--steady", "--hangup-after", "1"});
  ASSERT_TRUE(unit.Started());
  CliProcess cli({"--port", unit.PortPath(), "poll", "--reconnect"});
  ASSERT_TRUE(cli.WaitForLine([](const std::string& l) { return l.rfind("Lost(", 0) == 0; }, kCliTimeoutMs));
  cli.Signal(SIGTERM);
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  EXPECT_EQ(cli.ExitCode(), 128 + SIGTERM);
  EXPECT_EQ(cli.Stderr().find("the port was lost"), std::string::npos) << cli.Stderr();
  EXPECT_EQ(LossesAndReturns(cli.Lines()).size(), 1u);
}

TEST(CliReconnect, OnlyAPollReconnects) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"send", "42", "--reconnect"}, {"--reconnect", "read-info"}, {"scan", "--reconnect"}}) {
    const CliResult r = RunCli(args, kCliTimeoutMs);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--reconnect is for poll only"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zelvan::e2e
