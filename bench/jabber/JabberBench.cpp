// zelvan-jabber-bench: how soon a signal ends zelvan-cli on a line that
// never goes quiet. A jabbering unit (zelvan-sim --jabber --drop 1: random
// bytes without pause, no answer) on a pseudo-terminal, on a TCP port of
// its own, and behind ser2net's RFC 2217 port; zelvan-cli polls each fast
// and with the fixed wait; SIGINT or SIGTERM comes RUN_SECONDS after the
// run shows it is reading the line. Prints a row per trial: the time from
// the signal to the reaped exit, the exit status, and what the run logged.
// Usage: zelvan-jabber-bench [RUN_SECONDS] (default 3, 1 to 60).
// Every wait is bounded: a run that does not end within 10 s of its signal
// is killed and shown as such. Exit status 0 when every run ended within
// 1 s with 128 + its signal.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/CliProcess.h"
#include "support/Ser2netProcess.h"
#include "support/SimProcess.h"

namespace {

using zelvan::e2e::CliProcess;
using zelvan::e2e::Ser2netBridge;
using zelvan::e2e::Ser2netProcess;
using zelvan::e2e::SimProcess;
using Clock = std::chrono::steady_clock;

constexpr int kReadyMs = 20000;     // the first request or drop, at most
constexpr int kExitLimitMs = 10000;  // after the signal, before the kill
constexpr double kPromiseMs = 1000.0;

struct Trial {
  std::string line;  // "pty", "tcp", "rfc2217"
  std::string port;
  bool fast = false;
  int signal = SIGINT;
};

struct Outcome {
  bool ready = false;
  bool ended = false;
  double exitMs = 0;
  int status = -1;
  size_t requests = 0, drops = 0, neverQuiet = 0;
};

size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

Outcome Run(const Trial& t, int runSeconds) {
  std::vector<std::string> args{"--port", t.port, "--json"};
  if (t.fast) args.push_back("--fast");
  args.push_back("poll");
  CliProcess cli(args);
  Outcome o;
  if (!cli.Started()) return o;
  // Reading the line: fast mode drops the flood before its retries, the
  // fixed wait has sent its first request.
  const std::string sign = t.fast ? "Drop:" : "Tx:";
  o.ready = cli.WaitForLine([&](const std::string& l) { return l.rfind(sign, 0) == 0; }, kReadyMs);
  if (o.ready) {
    // The flood goes on meanwhile; the output is read as it comes.
    cli.WaitForLine([](const std::string&) { return false; }, runSeconds * 1000);
  }
  const Clock::time_point signalled = Clock::now();
  cli.Signal(t.signal);
  o.ended = cli.Finish(kExitLimitMs);
  o.exitMs = std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
  o.status = cli.ExitCode();
  o.requests = Count(cli.Lines(), "Tx:");
  o.drops = Count(cli.Lines(), "Drop:");
  o.neverQuiet = Count(cli.Lines(), "(线路不静");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const int runSeconds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runSeconds < 1 || runSeconds > 60) {
    std::fprintf(stderr, "usage: zelvan-jabber-bench [RUN_SECONDS] (1 to 60)\n");
    return 2;
  }
  const std::vector<std::string> jabber{"--jabber", "--drop", "1"};
  SimProcess pty(jabber);
  std::vector<std::string> listen = jabber;
  listen.insert(listen.end(), {"--listen", "0"});
  SimProcess tcp(listen);
  SimProcess bridged(jabber);
  if (!pty.Started() || !tcp.Started() || !bridged.Started()) {
    return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
  }
  Ser2netProcess ser2net({{Ser2netBridge::Kind::kRfc2217, bridged.PortPath()}});
  if (!ser2net.Started()) return std::fprintf(stderr, "ser2net did not start\n"), 1;
  const struct {
    const char* line;
    std::string port;
  } lines[] = {{"pty", pty.PortPath()}, {"tcp", tcp.PortPath()}, {"rfc2217", ser2net.Name(0)}};

  std::printf("zelvan-cli poll on a jabbering unit, the signal %d s after it reads the line\n", runSeconds);
  std::printf("%-8s %-6s %-8s %8s %12s %9s %7s %12s\n", "line", "mode", "signal", "status", "exit (ms)",
              "requests", "drops", "never quiet");
  bool kept = true;
  for (const auto& line : lines) {
    for (const bool fast : {true, false}) {
      for (const int signal : {SIGINT, SIGTERM}) {
        const Outcome o = Run({line.line, line.port, fast, signal}, runSeconds);
        const bool ok = o.ready && o.ended && o.status == 128 + signal && o.exitMs < kPromiseMs;
        kept = kept && ok;
        char exit[32];
        if (o.ended) {
          std::snprintf(exit, sizeof exit, "%.1f", o.exitMs);
        } else {
          std::snprintf(exit, sizeof exit, "killed");
        }
        std::printf("%-8s %-6s %-8s %8d %12s %9zu %7zu %12zu%s\n", line.line, fast ? "fast" : "fixed",
                    signal == SIGINT ? "SIGINT" : "SIGTERM", o.status, exit, o.requests, o.drops,
                    o.neverQuiet, o.ready ? "" : "  (never read the line)");
        std::fflush(stdout);
      }
    }
  }
  std::printf("every run ended within %.0f ms of its signal, with 128 + the signal: %s\n", kPromiseMs,
              kept ? "yes" : "NO");
  ser2net.Stop();
  return kept ? 0 : 1;
}
