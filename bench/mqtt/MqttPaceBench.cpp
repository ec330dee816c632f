// zelvan-mqtt-pace-bench: what publishing costs at a line's pace. zelvan-cli
// polls in fast mode a simulator that paces its answers as a unit at 9600
// does (about 28 transactions a second), with and without --mqtt to a
// mosquitto of its own, in interleaved runs; each run's CPU is the whole
// process's, all threads, from the kernel's accounting of the reaped child.
// Prints the medians, CPU per transaction and the ratio, whole runs and
// without the start and exit (a run of one cycle of each taken off), with
// the core count and load average. Run by hand; it measures and prints, it
// asserts nothing.
//
//   zelvan-mqtt-pace-bench [CYCLES [ROUNDS]]   (default 40 cycles of 6 commands, 5 rounds)
#include <sys/resource.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/BenchSupport.h"
#include "support/CliProcess.h"
#include "support/SimProcess.h"
#include "support/BrokerProcess.h"
#include "protocol/CommandSet.h"

namespace {

using zelvan::bench::LoadAverage;

struct Run {
  double cpuMs = 0;
  double wallMs = 0;
};

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// One CLI run to its end (bounded), or nothing when it failed.
bool CliRun(const std::string& port, int cycles, const std::string& url, Run& run) {
  std::vector<std::string> args = {"--fast", "--port", port};
  if (!url.empty()) args.insert(args.end(), {"--mqtt", url, "--mqtt-required"});
  args.insert(args.end(), {"poll", "--cycles", std::to_string(cycles)});
  zelvan::e2e::CliProcess cli(args);
  if (!cli.Started() || !cli.Finish(cycles * 2000 + 20000) || cli.ExitCode() != 0) {
    std::fprintf(stderr, "zelvan-cli failed (exit %d): %s\n", cli.ExitCode(), cli.Stderr().c_str());
    return false;
  }
  run.cpuMs = Ms(cli.Usage().ru_utime) + Ms(cli.Usage().ru_stime);
  run.wallMs = cli.WallSeconds() * 1e3;
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void Print(const char* name, const std::vector<Run>& runs, int transactions) {
  std::vector<double> cpu, wall;
  for (const Run& r : runs) cpu.push_back(r.cpuMs), wall.push_back(r.wallMs);
  const double c = Median(cpu), w = Median(wall);
  std::printf("  %-22s cpu %8.1f ms  wall %8.1f ms  %6.3f %% of a core  %7.1f us/tx  %5.1f tx/s\n",
              name, c, w, w > 0 ? 100.0 * c / w : 0.0, 1e3 * c / transactions,
              w > 0 ? transactions * 1e3 / w : 0.0);
}

std::vector<double> Cpu(const std::vector<Run>& runs) {
  std::vector<double> cpu;
  for (const Run& r : runs) cpu.push_back(r.cpuMs);
  return cpu;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string loadBefore = LoadAverage();
  const int transactions = cycles * static_cast<int>(zelvan::kPollCycle.size());
  zelvan::mqtt_test::BrokerProcess broker;
  if (!broker.Running()) return std::fprintf(stderr, "mosquitto did not start\n%s", broker.Log().c_str()), 1;
  zelvan::e2e::SimProcess sim({"--steady", "--pace"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;

  std::vector<Run> plain, published, plainOne, publishedOne;
  for (int round = 0; round < rounds; ++round) {  // interleaved: the machine's load falls on both
    Run a, b, a1, b1;
    if (!CliRun(sim.PortPath(), cycles, "", a) || !CliRun(sim.PortPath(), cycles, broker.Url("bench"), b)) return 1;
    if (!CliRun(sim.PortPath(), 1, "", a1) || !CliRun(sim.PortPath(), 1, broker.Url("bench"), b1)) return 1;
    plain.push_back(a), published.push_back(b), plainOne.push_back(a1), publishedOne.push_back(b1);
  }
  std::printf("zelvan-mqtt-pace-bench: zelvan-cli --fast poll --cycles %d (%d transactions) against "
              "zelvan-sim --steady --pace (9600), medians of %d interleaved runs, whole process\n",
              cycles, transactions, rounds);
  std::printf("  machine: %ld cores online, load average %s before, %s after\n", sysconf(_SC_NPROCESSORS_ONLN),
              loadBefore.c_str(), LoadAverage().c_str());
  Print("without --mqtt", plain, transactions);
  Print("with --mqtt (mosquitto)", published, transactions);
  const double p = Median(Cpu(plain)), q = Median(Cpu(published));
  std::printf("  ratio                  %.2f x the CLI without --mqtt (goal at most 1.2 x), "
              "+%.1f us CPU a transaction\n",
              p > 0 ? q / p : 0, 1e3 * (q - p) / transactions);
  // Less a run of one cycle: the cycles past the first, without start and exit.
  const double steadyP = p - Median(Cpu(plainOne)), steadyQ = q - Median(Cpu(publishedOne));
  const int steadyTx = transactions - static_cast<int>(zelvan::kPollCycle.size());
  if (steadyP <= 0 || steadyQ <= 0)
    std::printf("  without start and exit: too few cycles to tell them apart\n");
  else
    std::printf("  without start and exit %.3f ms/tx without --mqtt, %.3f ms/tx with it: %.2f x (goal at most 1.2 x)\n",
                steadyP / steadyTx, steadyQ / steadyTx, steadyQ / steadyP);
  return 0;
}
