// zelvan-mqtt-pace-bench: what publishing costs at a line's pace. zelvan-cli
// polls in fast mode a simulator that paces its answers as a unit at 9600
// does (about 28 transactions a second), with and without --mqtt to a
// mosquitto of its own, in interleaved runs; each run's CPU is the whole
// process's, all threads, from the kernel's accounting of the reaped child.
// Prints the medians, CPU per transaction and the ratio. Run by hand; it
// measures and prints, it asserts nothing.
//
//   zelvan-mqtt-pace-bench [CYCLES [ROUNDS]]   (default 40 cycles of 6 commands, 3 rounds)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/CliProcess.h"
#include "support/SimProcess.h"
#include "support/BrokerProcess.h"
#include "protocol/CommandSet.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const int transactions = cycles * static_cast<int>(zelvan::kPollCycle.size());
  zelvan::mqtt_test::BrokerProcess broker;
  if (!broker.Running()) return std::fprintf(stderr, "mosquitto did not start\n%s", broker.Log().c_str()), 1;
  zelvan::e2e::SimProcess sim({"--steady", "--pace"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;

  std::vector<Run> plain, published;
  for (int round = 0; round < rounds; ++round) {  // interleaved: the machine's load falls on both
    Run a, b;
    if (!CliRun(sim.PortPath(), cycles, "", a)) return 1;
    if (!CliRun(sim.PortPath(), cycles, broker.Url("bench"), b)) return 1;
    plain.push_back(a);
    published.push_back(b);
  }
  std::printf("zelvan-mqtt-pace-bench: zelvan-cli --fast poll --cycles %d (%d transactions) against "
              "zelvan-sim --steady --pace (9600), medians of %d interleaved runs, whole process\n",
              cycles, transactions, rounds);
  Print("without --mqtt", plain, transactions);
  Print("with --mqtt (mosquitto)", published, transactions);
  std::vector<double> p, q;
  for (const Run& r : plain) p.push_back(r.cpuMs);
  for (const Run& r : published) q.push_back(r.cpuMs);
  const double ratio = Median(p) > 0 ? Median(q) / Median(p) : 0;
  std::printf("  ratio                  %.2f x the CLI without --mqtt (goal at most 1.2 x), "
              "+%.1f us CPU a transaction\n",
              ratio, 1e3 * (Median(q) - Median(p)) / transactions);
  return 0;
}
