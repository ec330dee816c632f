// zelvan-bench: what the poll cycle costs beyond its six answer waits, the
// CPU share of a whole zelvan-cli poll run, and one build+parse of a frame;
// then the same in fast mode against a simulator that paces its answers:
// the cycle against the wire time of its six exchanges at 9600 and 19200
// baud, and the CLI's CPU share at 9600.
// Usage: zelvan-bench [CYCLES [FAST_CYCLES]] (default 3 and 30; a fixed-wait
// cycle takes about 3 s, a fast one about 0.2 s at 9600).
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuietConsoleView.h"
#include "support/CliProcess.h"
#include "support/SimProcess.h"
#include "transaction/CommProtocol.h"
#include "protocol/CommandSet.h"
#include "transaction/AttemptSubscriber.h"
#include "console/ConsoleCore.h"
#include "console/RecordKeeper.h"
#include "link/Link.h"

namespace {

using Clock = std::chrono::steady_clock;
using zelvan::e2e::SimProcess;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Marks the end of each poll cycle: its last command's transaction over.
class CycleMarks final : public zelvan::AttemptSubscriber {
 public:
  void OnAttempt(const zelvan::AttemptRecord& r) override {
    const bool over = r.result == zelvan::ParseResult::kOk || r.attempt == zelvan::kMaxAttempts;
    if (r.command != zelvan::kPollCycle.back() || !over) return;
    std::lock_guard<std::mutex> lock(mutex_);
    marks_.push_back(Clock::now());
  }
  std::vector<Clock::time_point> Marks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return marks_;
  }

 private:
  std::mutex mutex_;
  std::vector<Clock::time_point> marks_;
};

// The core's own poll over the simulator's pty, one time mark per cycle.
int PollCycleWallTime(const SimProcess& sim, int cycles) {
  zelvan::bench::QuietConsoleView view;
  zelvan::SystemUtcClock clock;
  zelvan::ConsoleCore core(view, clock);
  if (!core.OpenPort(sim.PortPath(), 9600).Opened()) {
    return std::fprintf(stderr, "cannot open %s\n", sim.PortPath().c_str()), 1;
  }
  CycleMarks cycleMarks;
  core.Subscribe(cycleMarks);
  const Clock::time_point start = Clock::now();
  core.StartPollingFor(cycles);
  core.WaitPollingFinished();
  core.Unsubscribe(cycleMarks);
  std::vector<Clock::time_point> marks{start};
  for (const auto& m : cycleMarks.Marks()) marks.push_back(m);
  const int failed = core.PollFailures();
  const double floor = 6.0 * zelvan::WaitTimeMs(9600);
  std::vector<double> per;
  for (size_t i = 1; i < marks.size(); ++i) per.push_back(Ms(marks[i] - marks[i - 1]));
  const double mean = Ms(marks.back() - marks.front()) / static_cast<double>(per.size());
  std::printf("poll cycle (9600 baud, %d cycles, %d failed transactions)\n", cycles, failed);
  std::printf("  floor of six waits  %8.1f ms\n", floor);
  std::printf("  cycle min/mean/max  %8.1f / %.1f / %.1f ms\n",
              *std::min_element(per.begin(), per.end()), mean,
              *std::max_element(per.begin(), per.end()));
  std::printf("  above the floor     %8.3f %%   (target < 1 %%)\n", (mean - floor) / floor * 100.0);
  return failed == 0 ? 0 : 1;
}

// A whole CLI run, its CPU time from the kernel's accounting of the child.
int CliCpuShare(const SimProcess& sim, int cycles, bool fast) {
  std::vector<std::string> args = {"--port", sim.PortPath(), "poll", "--cycles", std::to_string(cycles)};
  if (fast) args.insert(args.begin(), "--fast");
  zelvan::e2e::CliProcess cli(args);
  if (!cli.Started() || !cli.Finish(cycles * 10000 + 10000)) {
    return std::fprintf(stderr, "zelvan-cli did not finish\n"), 1;
  }
  const rusage& u = cli.Usage();
  const double user = u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3;
  const double sys = u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
  const double wall = cli.WallSeconds() * 1e3;
  std::printf("zelvan-cli%s poll --cycles %d (exit %d, %zu lines)\n", fast ? " --fast" : "", cycles,
              cli.ExitCode(), cli.Lines().size());
  std::printf("  wall %.1f ms, cpu %.1f ms (user %.1f, sys %.1f)\n", wall, user + sys, user, sys);
  std::printf("  cpu / wall          %8.3f %%   (target < 0.5 %%)\n", (user + sys) / wall * 100.0);
  return cli.ExitCode() == 0 ? 0 : 1;
}

// The characters each attempt put on the line, both ways, from its record.
class WireChars final : public zelvan::AttemptSubscriber {
 public:
  void OnAttempt(const zelvan::AttemptRecord& r) override {
    chars_ += r.request.size() + r.answer.size();
    if (r.result != zelvan::ParseResult::kOk) ++failed_;
  }
  size_t Chars() const { return chars_; }
  int Failed() const { return failed_; }

 private:
  std::atomic<size_t> chars_{0};
  std::atomic<int> failed_{0};
};

// Fast-mode poll cycles on this thread against a pacing simulator: each
// wait ends at its answer, so a cycle should cost little beyond the time
// its characters take on the line (10 bits each).
int FastCycleAgainstWireTime(int baud, int cycles) {
  SimProcess sim({"--steady", "--pace"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
  zelvan::bench::QuietConsoleView view;
  zelvan::SystemUtcClock clock;
  zelvan::ConsoleCore core(view, clock);
  if (!core.OpenPort(sim.PortPath(), baud).Opened()) {
    return std::fprintf(stderr, "cannot open %s\n", sim.PortPath().c_str()), 1;
  }
  core.SetFastMode(true);
  for (uint8_t cid2 : zelvan::kPollCycle) core.Submit(zelvan::Command::Read(cid2)).Wait();  // settles the line
  WireChars wire;
  core.Subscribe(wire);
  std::vector<double> per;
  const auto start = Clock::now();
  for (int c = 0; c < cycles; ++c) {
    const auto cycleStart = Clock::now();
    for (uint8_t cid2 : zelvan::kPollCycle) core.Submit(zelvan::Command::Read(cid2)).Wait();
    per.push_back(Ms(Clock::now() - cycleStart));
  }
  const double mean = Ms(Clock::now() - start) / cycles;
  core.Unsubscribe(wire);
  const double wireMs = static_cast<double>(wire.Chars()) / cycles * 10.0 * 1000.0 / baud;
  std::printf("fast poll cycle, simulator pacing (%d baud, %d cycles, %d failed attempts)\n", baud,
              cycles, wire.Failed());
  std::printf("  wire time of six exchanges %8.1f ms (%.0f characters)\n", wireMs,
              static_cast<double>(wire.Chars()) / cycles);
  std::printf("  cycle min/mean/max  %8.1f / %.1f / %.1f ms\n",
              *std::min_element(per.begin(), per.end()), mean,
              *std::max_element(per.begin(), per.end()));
  std::printf("  cycle / wire time   %8.3f     (target <= 1.2)\n", mean / wireMs);
  return wire.Failed() == 0 ? 0 : 1;
}

// A line that takes every request and holds what the benchmark puts in.
class NullLink final : public zelvan::Link {
 public:
  int Write(const uint8_t*, int n) override { return n; }
  zelvan::RxRingBuffer& Received() override { return rx_; }
  int Rate() const override { return 9600; }
  bool Lost() const override { return false; }

 private:
  zelvan::RxRingBuffer rx_;
};

// Hears every record and does nothing with it.
class NoSubscriber final : public zelvan::AttemptSubscriber {
 public:
  void OnAttempt(const zelvan::AttemptRecord&) override {}
};

// BuildRequest(0x42) and ParseResponse of its known answer, the answer
// stored and decoded as the console's records do it, many times.
int BuildParseCost() {
  static const char kAnswer[] = "~21016000400C00FD0226FFDDFAD7\r";
  constexpr int kIterations = 1000000;
  NullLink link;
  NoSubscriber none;
  zelvan::FixedUtcClock utc;
  zelvan::LineClock clock;
  zelvan::RecordKeeper records(none, utc);
  zelvan::CommProtocol protocol(none, clock, utc);
  const zelvan::Request request = records.MakeRequest(1, 0x42);
  int bad = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kIterations; ++i) {
    protocol.BuildRequest(link, request);
    link.Received().Write(reinterpret_cast<const uint8_t*>(kAnswer), sizeof kAnswer - 1);
    bad += protocol.ParseResponse(link, 0x42) != 0;
    records.OnAttempt(protocol.LastAttempt());
  }
  const double ns = Ms(Clock::now() - start) * 1e6 / kIterations;
  std::printf("BuildRequest + ParseResponse (0x42, codec only, %d iterations)\n", kIterations);
  std::printf("  %.0f ns per pair, %d rejected, indoorTemp %d\n", ns, bad,
              records.Snapshot().data.indoorTemp);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int fastCycles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  int rc = BuildParseCost();
  {
    SimProcess sim({"--steady"});
    if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
    rc |= PollCycleWallTime(sim, cycles);
    rc |= CliCpuShare(sim, cycles, false);
  }
  rc |= FastCycleAgainstWireTime(9600, fastCycles);
  rc |= FastCycleAgainstWireTime(19200, fastCycles);
  {
    SimProcess sim({"--steady", "--pace"});
    if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
    rc |= CliCpuShare(sim, fastCycles, true);
  }
  return rc;
}
