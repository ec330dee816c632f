// zelvan-cost-bench: what the console window costs beside zelvan-cli doing
// the same work, in one run. Each round, against one zelvan-sim --steady:
// the window polling in fast mode, zelvan-cli --fast poll for as many
// cycles, a minimal master on the same pty (fast mode only), the window
// polling with the fixed wait and the CLI with it. Every program is a child
// process; its CPU is the whole process's, all threads, from getrusage (the
// window's, taken by itself between two changes of its sent count, past a
// warm-up; the CLI's from its reaped rusage, less its start and exit, which
// a run of one cycle gives). Rounds are interleaved so the machine's load
// falls on all; the medians and the ratios to the CLI are printed with the
// core count and load average. It measures and prints, it asserts nothing.
//
//   zelvan-cost-bench [paced|flood|ser2net] [ROUNDS [SECONDS]]
//
// paced (default): the simulator writes its answers at 9600 baud's pace, as a
// unit on a real line does (about 28 transactions a second in fast mode);
// flood: it answers at once, so the pseudo-terminal's round trip bounds the
// rate; ser2net: the paced unit behind ser2net's raw TCP port, which
// every program opens as tcp://127.0.0.1:PORT. ROUNDS default 5, SECONDS (each window's measured span) 8 paced, 4
// flood. Run under an X server as a user's window is drawn:
//   xvfb-run -a -s '-screen 0 1920x1200x24' zelvan-cost-bench
// without DISPLAY the window is drawn offscreen (printed).
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/BenchSupport.h"
#include "CostFigures.h"
#include "MinimalMaster.h"
#include "WindowChild.h"
#include "support/ChildSpawn.h"
#include "support/CliProcess.h"
#include "support/Ser2netProcess.h"
#include "support/SimProcess.h"
#include "protocol/CommandSet.h"

namespace {

using zelvan::bench::CostFigures;
using zelvan::bench::LoadAverage;
using zelvan::bench::ReadLine;
using zelvan::bench::Round;

constexpr int kCycle = static_cast<int>(zelvan::kPollCycle.size());

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// A window child's figures, or ok false; its line read within the span and
// 30 s more, the child stopped by pid.
zelvan::bench::Run WindowRun(const char* self, const std::string& port, const char* mode, int warmMs, int spanMs,
                             std::string& platform) {
  zelvan::bench::Run run;
  const zelvan::e2e::SpawnedChild child = zelvan::e2e::SpawnChild(
      self, {"--window", mode, port, std::to_string(warmMs), std::to_string(spanMs)});
  if (child.pid <= 0) return run;
  const std::string line = ReadLine(child.stdoutFd, warmMs + spanMs + 30000);
  zelvan::e2e::StopChild(child.pid, 3000);
  close(child.stdoutFd);
  if (child.stderrFd >= 0) close(child.stderrFd);
  long long tx = 0;
  char name[64] = {};
  const bool idle = std::string(mode) == "idle";
  if (std::sscanf(line.c_str(), "%lld %lf %lf %63s", &tx, &run.cpuMs, &run.wallMs, name) != 4 || (tx <= 0 && !idle))
    return run;
  run.transactions = tx;
  platform = name;
  run.ok = true;
  return run;
}

zelvan::bench::Run CliRun(const std::string& port, bool fast, int cycles) {
  zelvan::bench::Run run;
  std::vector<std::string> args = {"--port", port, "poll", "--cycles", std::to_string(cycles)};
  if (fast) args.insert(args.begin(), "--fast");
  zelvan::e2e::CliProcess cli(args);
  if (!cli.Started() || !cli.Finish(cycles * 4000 + 20000) || cli.ExitCode() != 0) return run;
  run.cpuMs = Ms(cli.Usage().ru_utime) + Ms(cli.Usage().ru_stime);
  run.wallMs = cli.WallSeconds() * 1e3;
  run.transactions = static_cast<long long>(cycles) * kCycle;
  run.ok = true;
  return run;
}

int CyclesFor(const zelvan::bench::Run& window) {
  return std::max(2, static_cast<int>(std::lround(static_cast<double>(window.transactions) / kCycle)));
}

// One round: window and CLI in fast mode, the CLI's start, the minimal
// master, window and CLI with the fixed wait, the window's idle floor.
bool OneRound(const char* self, const std::string& port, int spanMs, Round& r, std::string& platform) {
  r.windowFast = WindowRun(self, port, "fast", 2000, spanMs, platform);
  if (!r.windowFast.ok) return std::fprintf(stderr, "the window did not poll in fast mode\n"), false;
  r.cliFast = CliRun(port, true, CyclesFor(r.windowFast));
  r.cliOne = CliRun(port, true, 1);
  if (!r.cliFast.ok || !r.cliOne.ok) return std::fprintf(stderr, "zelvan-cli --fast poll failed\n"), false;
  const zelvan::bench::MasterRun master = zelvan::bench::RunMinimalMaster(port, std::min(spanMs, 4000));
  if (!master.ok) return std::fprintf(stderr, "the minimal master lost its answers\n"), false;
  r.master = {master.transactions, 0, master.wallMs, true};
  // At least 12 s: two dozen transactions, so the CLI's start taken off weighs little.
  r.windowFixed = WindowRun(self, port, "fixed", 1500, std::max(spanMs, 12000), platform);
  if (!r.windowFixed.ok) return std::fprintf(stderr, "the window did not poll with the fixed wait\n"), false;
  r.cliFixed = CliRun(port, false, CyclesFor(r.windowFixed));
  if (!r.cliFixed.ok) return std::fprintf(stderr, "zelvan-cli poll failed\n"), false;
  r.windowIdle = WindowRun(self, port, "idle", 1000, std::min(spanMs, 4000), platform);
  if (!r.windowIdle.ok) return std::fprintf(stderr, "the window did not open the port\n"), false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--window") return zelvan::bench::WindowChild(argc, argv);
  int next = 1;
  const std::string line = argc > next ? argv[next] : "";
  const bool flood = line == "flood", served = line == "ser2net";
  if (flood || served || line == "paced") ++next;
  const int rounds = argc > next ? std::max(1, std::atoi(argv[next])) : 5;
  const int seconds = argc > next + 1 ? std::max(1, std::atoi(argv[next + 1])) : (flood ? 4 : 8);
  const auto unset = [](const char* name) { return std::getenv(name) == nullptr || *std::getenv(name) == 0; };
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string loadBefore = LoadAverage();
  zelvan::e2e::SimProcess sim(flood ? std::vector<std::string>{"--steady"}
                                    : std::vector<std::string>{"--steady", "--pace"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
  // ser2net: the same paced unit behind a device server's raw TCP port.
  std::unique_ptr<zelvan::e2e::Ser2netProcess> server;
  if (served) {
    server = std::make_unique<zelvan::e2e::Ser2netProcess>(
        std::vector<zelvan::e2e::Ser2netBridge>{{zelvan::e2e::Ser2netBridge::Kind::kRaw, sim.PortPath()}});
    if (!server->Started()) return std::fprintf(stderr, "ser2net did not start\n%s", server->Output().c_str()), 1;
  }
  const std::string port = served ? server->Name(0) : sim.PortPath();
  CostFigures figures;
  std::string platform;
  for (int round = 0; round < rounds; ++round) {
    Round r;
    if (!OneRound(argv[0], port, seconds * 1000, r, platform)) return 1;
    figures.Add(r);
    std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
  }
  std::printf("zelvan-cost-bench: %s, zelvan-sim --steady%s on a pty%s, 9600 baud, medians of %d interleaved rounds\n",
              flood ? "flood (the simulator answers at once)" : "at the line's pace", flood ? "" : " --pace",
              served ? (" behind ser2net's raw port " + port).c_str() : "", rounds);
  std::printf("  machine: %ld cores online, load average %s before, %s after; window drawn on %s\n",
              sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(), LoadAverage().c_str(), platform.c_str());
  figures.Print();
  return 0;
}
