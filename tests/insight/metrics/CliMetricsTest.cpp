// zelvan-cli --metrics end to end: a real Prometheus scrapes a poll of the
// simulator and answers queries about the unit; the page passes promtool's
// check with a port name that needs escaping; the option's errors.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "support/ChildSpawn.h"
#include "support/CliProcess.h"
#include "support/SimProcess.h"
#include "support/HttpClient.h"
#include "support/ServedPort.h"
#include "support/PrometheusProcess.h"
#include "support/BrokerProcess.h"
#include "util/HttpListener.h"

namespace zelvan {
namespace {

using e2e::CliProcess;
using e2e::SimProcess;
using metrics_test::PrometheusProcess;
using metrics_test::ServedPort;

// Reads the poll's output while `done` is false, for at most `timeoutMs`.
bool WaitWhileReading(CliProcess& cli, const std::function<bool()>& done, int timeoutMs) {
  // The steady clock keeps a change of the system time from shortening or stretching the wait.
  // `done` runs before each read and the deadline is looked at between rounds, so a call can
  // overrun by one round, that is one `done` and one 200 ms read.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    // The predicate refuses every line, so this call does nothing but take in output while time
    // passes. If nobody read it, the poll could block on a full pipe and the awaited state would
    // not come.
    cli.WaitForLine([](const std::string&) { return false; }, 200);
  }
  return false;
}

TEST(CliMetrics, PrometheusScrapesThePollAndQueriesTheUnitsTemperatureAndARaisedAlarm) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  CliProcess cli({"--port", sim.PortPath(), "--metrics", "0", "poll"});
  ASSERT_TRUE(cli.Started());
  // The option's port 0 lets the system pick a free one, so the number has to be learned from the
  // running poll before Prometheus can be pointed at it.
  const int port = ServedPort(cli);
  ASSERT_GT(port, 0) << cli.Stderr();
  PrometheusProcess prometheus(port);
  ASSERT_TRUE(prometheus.Start()) << prometheus.Log();
  // A figure reaches Prometheus with its next scrape, so the query is repeated for up to 30 s.
  // Values are compared as text, and one matching series is enough.
  const auto has = [&](const std::string& query, const std::string& value) {
    return WaitWhileReading(cli, [&] {
      for (const std::string& v : prometheus.Query(query))
        if (v == value) return true;
      return false;
    }, 30000);
  };

  EXPECT_TRUE(has("up{job=\"zelvan\"}", "1")) << prometheus.Log();
  EXPECT_TRUE(has("zelvan_indoor_temperature_celsius{address=\"1\"}", "25.3"));
  EXPECT_TRUE(has("zelvan_alarm{alarm=\"1\",text=\"High pressure\"}", "0"));
  // The 0 was seen before this signal, so the 1 awaited next proves a change and not a state the
  // unit started with.
  kill(sim.Pid(), SIGUSR1);  // raises the first alarm
  EXPECT_TRUE(has("zelvan_alarm{alarm=\"1\",text=\"High pressure\"}", "1"));
  EXPECT_TRUE(has("zelvan_alarms_active{address=\"1\"}", "1"));
  // The counter keeps growing, so its value can't be named in advance; `> bool 0` turns the
  // comparison itself into a 1.
  EXPECT_TRUE(has("sum(zelvan_answers_total{command=\"0x42\"}) > bool 0", "1"));
  prometheus.Stop();
  cli.Signal(SIGTERM);
  ASSERT_TRUE(cli.Finish(10000));
  // 143 is 128 + 15, the number of SIGTERM.
  EXPECT_EQ(cli.ExitCode(), 143);
}

// Runs promtool's check on `page`: its words, and whether it passed.
bool PromtoolAccepts(const std::string& page, std::string& words) {
  // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/zelvan-promtool-XXXXXX";
  if (mkdtemp(dir) == nullptr) return false;
  const std::string file = std::string(dir) + "/page.txt";
  std::ofstream(file) << page;
  // With `exec` promtool takes the shell's place, so the pid waited for and the exit status are
  // promtool's own. `2>&1` brings its complaints into the one pipe read below.
  const e2e::SpawnedChild child = e2e::SpawnChild(
      "/bin/sh", {"-c", std::string("exec ") + ZELVAN_PROMTOOL_PATH + " check metrics < '" + file + "' 2>&1"});
  if (child.pid <= 0) return false;
  char buffer[4096];
  // The pipe is read to its end before waitpid; the other way round, a promtool with more to say
  // than the pipe holds would block, and both sides would wait forever.
  for (ssize_t n; (n = read(child.stdoutFd, buffer, sizeof buffer)) > 0;) words.append(buffer, static_cast<size_t>(n));
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.stdoutFd);
  if (child.stderrFd >= 0) close(child.stderrFd);
  [[maybe_unused]] const int removed = std::system(("rm -rf '" + std::string(dir) + "'").c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CliMetrics, AWholeCyclesPagePassesPromtoolWithAPortNameThatNeedsEscaping) {
  char dir[] = "/tmp/zelvan-metrics-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // The name on disk is `unit "A\1"`, with both quotes and a backslash, which a label value must
  // escape.
  const std::string link = std::string(dir) + "/unit \"A\\1\"";
  {
    SimProcess sim({"--steady", "--link", link, "--alarms", "00,40,00"});
    ASSERT_TRUE(sim.Started());
    CliProcess cli({"--port", link, "--metrics", "0", "poll"});
    ASSERT_TRUE(cli.Started());
    const int port = ServedPort(cli);
    ASSERT_GT(port, 0) << cli.Stderr();
    std::string page;
    // `page` is replaced in each round, so the checks below look at the last page fetched, also
    // after a timeout.
    EXPECT_TRUE(WaitWhileReading(cli, [&] {
      page = metrics_test::Body(metrics_test::Get(port, "/metrics"));
      return page.find("zelvan_unit_state") != std::string::npos ||
             page.find("zelvan_discharge_lockout{") != std::string::npos;  // 0x83, the cycle's last
    }, 30000));
    // On the page the name reads `unit \"A\\1\"`: a backslash before each quote, and the backslash
    // doubled.
    EXPECT_NE(page.find("zelvan_port_state{line=\"" + std::string(dir) + "/unit \\\"A\\\\1\\\"\",state=\"open\"} 1"),
              std::string::npos) << page;
    EXPECT_NE(page.find(",alarm=\"15\",text=\"Coil frozen\"} 1"), std::string::npos);
    std::string words;
    EXPECT_TRUE(PromtoolAccepts(page, words)) << words;
    cli.Signal(SIGTERM);
    EXPECT_TRUE(cli.Finish(10000));
  }
  // The inner block has ended, so the simulator, whose link lies in this directory, and the poll
  // are destroyed before it is deleted.
  [[maybe_unused]] const int removed = std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

TEST(CliMetrics, AnAddressThatCannotBeServedEndsTheRunWithItsReason) {
  const int taken = mqtt_test::FreeLoopbackPort();
  // The holder must live until the loop ends: the last case relies on this port still being in
  // use.
  HttpListener holder("/metrics", [] { return HttpPage{}; });
  std::string error;
  ASSERT_TRUE(holder.Start(ListenAddress{"127.0.0.1", static_cast<uint16_t>(taken)}, error));
  const std::string portText = std::to_string(taken);
  const struct { std::vector<std::string> args; std::string err; } cases[] = {
      {{"--metrics", "65536", "poll"}, "zelvan-cli: --metrics needs [ADDRESS:]PORT; the port must be decimal digits from 0 to 65535"},
      {{"--metrics", "example.org:9464", "poll"}, "zelvan-cli: --metrics needs [ADDRESS:]PORT; the address must be numeric"},
      {{"--metrics", "9464", "test", "plan.toml"}, "zelvan-cli: --metrics serves one line's figures: not for test"},
      {{"--metrics"}, "zelvan-cli: --metrics needs [ADDRESS:]PORT"},
      {{"--port", "/dev/null", "--metrics", portText, "poll"},
       "zelvan-cli: cannot serve metrics at 127.0.0.1:" + portText + ": Address already in use"},
  };
  for (const auto& c : cases) {
    const e2e::CliResult r = e2e::RunCli(c.args, 20000);
    EXPECT_EQ(r.exitCode, 2) << c.err;
    // Just the start is compared, so a message may go on, with a usage hint for example.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace zelvan
