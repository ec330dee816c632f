// zelvan-fastpty-bench: zelvan-cli --fast poll against the least a master
// can do on the same unit (zelvan-cost-bench's minimal master: each
// request of the poll cycle written, its answer read as it comes up to
// EOI, no wait of its own), over the simulator's pseudo-terminal and over
// ser2net in front of it (raw TCP). Both poll the same pacing simulator at
// 9600 baud, interleaved round by round; the figure is the ratio of the
// medians of the wall time per transaction (the CLI's whole process, its
// start and exit included: about 5 ms a run).
// Usage: zelvan-fastpty-bench [CYCLES [ROUNDS]] (default 30 and 5; a cycle
// takes about 0.2 s).
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/BenchSupport.h"
#include "cost/MinimalMaster.h"
#include "protocol/CommandSet.h"
#include "support/CliProcess.h"
#include "support/Ser2netProcess.h"
#include "support/SimProcess.h"

namespace {

constexpr int kCycleMs = 210;  // about a fast cycle here: the master runs as long as the CLI

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Wall and CPU milliseconds a transaction; the wall negative when an answer failed.
struct PerTransaction {
  double wallMs = -1;
  double cpuMs = 0;
};

double CpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The minimal master in this process, which runs nothing else meanwhile.
PerTransaction Master(const std::string& port, int ms) {
  const double cpu = CpuMs();
  const zelvan::bench::MasterRun run = zelvan::bench::RunMinimalMaster(port, ms);
  if (!run.ok || run.transactions == 0) return {};
  const double n = static_cast<double>(run.transactions);
  return {run.wallMs / n, (CpuMs() - cpu) / n};
}

PerTransaction Cli(const std::string& port, int cycles) {
  zelvan::e2e::CliProcess cli(
      {"--port", port, "--baud", "9600", "--fast", "--quiet", "poll", "--cycles", std::to_string(cycles)});
  if (!cli.Started() || !cli.Finish(cycles * 5000 + 10000) || cli.ExitCode() != 0) return {};
  const rusage& u = cli.Usage();
  const double cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                     static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  const double n = static_cast<double>(cycles) * static_cast<double>(zelvan::kPollCycle.size());
  return {cli.WallSeconds() * 1e3 / n, cpu / n};
}

struct Line {
  const char* what;
  std::string port;  // as the CLI and the master open it
};

// Interleaved rounds on one line; the median of each, and their ratio.
int Compare(const Line& line, int cycles, int rounds) {
  std::vector<double> master, cli, masterCpu, cliCpu;
  for (int r = 0; r < rounds; ++r) {
    const PerTransaction m = Master(line.port, cycles * kCycleMs);
    const PerTransaction c = Cli(line.port, cycles);
    if (m.wallMs < 0 || c.wallMs < 0) {
      return std::fprintf(stderr, "%s: round %d failed (master %.1f, cli %.1f)\n", line.what, r + 1, m.wallMs,
                          c.wallMs), 1;
    }
    master.push_back(m.wallMs);
    cli.push_back(c.wallMs);
    masterCpu.push_back(m.cpuMs);
    cliCpu.push_back(c.cpuMs);
    std::printf("  %-8s round %d: minimal master %7.2f ms/tx (cpu %.3f), zelvan-cli --fast %7.2f ms/tx "
                "(cpu %.3f)\n", line.what, r + 1, m.wallMs, m.cpuMs, c.wallMs, c.cpuMs);
  }
  const double mm = Median(master), cm = Median(cli);
  std::printf("%-8s median: minimal master %.2f ms/tx (cpu %.3f ms), zelvan-cli --fast %.2f ms/tx (cpu %.3f "
              "ms): %.3f x (goal at most 1.02 x)\n",
              line.what, mm, Median(masterCpu), cm, Median(cliCpu), cm / mm);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round as it ends, into a pipe too
  const int cycles = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100000) : 30;
  const int rounds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100) : 5;
  zelvan::e2e::SimProcess sim({"--steady", "--pace"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
  std::printf("fast mode, the poll cycle at 9600 baud, simulator pacing; %d cycles x %d rounds; %ld cores, "
              "load %s\n", cycles, rounds, ::sysconf(_SC_NPROCESSORS_ONLN), zelvan::bench::LoadAverage().c_str());
  int failed = Compare({"pty", sim.PortPath()}, cycles, rounds);
  zelvan::e2e::SimProcess bridged({"--steady", "--pace"});
  zelvan::e2e::Ser2netProcess ser2net({{zelvan::e2e::Ser2netBridge::Kind::kRaw, bridged.PortPath()}});
  if (!bridged.Started() || !ser2net.Started()) {
    return std::fprintf(stderr, "ser2net did not start: %s\n", ser2net.Output().c_str()), 1;
  }
  failed += Compare({"ser2net", ser2net.Name(0)}, cycles, rounds);
  return failed == 0 ? 0 : 1;
}
