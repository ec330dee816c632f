// zelvan-fastpty-bench: zelvan-cli --fast poll against the least a master
// can do on the same unit, over the simulator's pseudo-terminal and over
// ser2net in front of it (raw TCP). The minimal master writes each
// request of the poll cycle and reads, woken by every piece, until the
// answer's EOI: no wait of its own, so the time it takes is the line's.
// Both run the same cycles against the same pacing simulator at 9600 baud,
// interleaved round by round; the figure is the ratio of the medians of
// the wall time per cycle (the CLI's whole process, start and exit
// included).
// Usage: zelvan-fastpty-bench [CYCLES [ROUNDS]] (default 30 and 5; a cycle
// takes about 0.2 s).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/CommandSet.h"
#include "protocol/DeviceRecords.h"
#include "protocol/FrameCodec.h"
#include "protocol/FrameEnd.h"
#include "support/CliProcess.h"
#include "support/Ser2netProcess.h"
#include "support/SimProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAnswerWaitMs = 2000;  // a minimal master's one bound on a wait

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<std::vector<uint8_t>> PollRequests() {
  zelvan::DeviceRecords records;
  std::vector<std::vector<uint8_t>> requests;
  for (const uint8_t cid2 : zelvan::kPollCycle) {
    const int n = zelvan::PrepareInfo(cid2, records.settings, records.command);
    requests.push_back(zelvan::EncodeRequest(1, cid2, records.command.data(), n).chars);
  }
  return requests;
}

int OpenTerminal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  ::cfsetspeed(&t, B9600);  // the simulator paces its answers to it
  ::tcsetattr(fd, TCSANOW, &t);
  return fd;
}

int OpenTcp(const std::string& name) {  // tcp://127.0.0.1:PORT
  const int port = std::atoi(name.substr(name.rfind(':') + 1).c_str());
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// One exchange: the request out, then every piece read as it comes until
// a whole frame is held. False when the answer did not come in time.
bool Exchange(int fd, const std::vector<uint8_t>& request) {
  if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return false;
  std::vector<uint8_t> held;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  while (!zelvan::HoldsFrame(held)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    uint8_t chunk[256];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    held.insert(held.end(), chunk, chunk + n);
  }
  return true;
}

// Wall and CPU milliseconds a cycle; the wall negative when an answer failed.
struct PerCycle {
  double wallMs = -1;
  double cpuMs = 0;
};

double CpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

PerCycle MasterCycle(int fd, int cycles) {
  const std::vector<std::vector<uint8_t>> requests = PollRequests();
  const Clock::time_point start = Clock::now();
  const double cpu = CpuMs();
  for (int c = 0; c < cycles; ++c) {
    for (const auto& request : requests) {
      if (!Exchange(fd, request)) return {};
    }
  }
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count() / cycles,
          (CpuMs() - cpu) / cycles};
}

PerCycle CliCycle(const std::string& port, int cycles) {
  zelvan::e2e::CliProcess cli(
      {"--port", port, "--baud", "9600", "--fast", "--quiet", "poll", "--cycles", std::to_string(cycles)});
  if (!cli.Started() || !cli.Finish(cycles * 5000 + 10000) || cli.ExitCode() != 0) return {};
  const rusage& u = cli.Usage();
  const double cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                     static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  return {cli.WallSeconds() * 1e3 / cycles, cpu / cycles};
}

struct Line {
  const char* what;
  std::string port;  // as the CLI opens it
  bool tcp;
};

// Interleaved rounds on one line; the median of each, and their ratio.
int Compare(const Line& line, int cycles, int rounds) {
  std::vector<double> master, cli, masterCpu, cliCpu;
  for (int r = 0; r < rounds; ++r) {
    const int fd = line.tcp ? OpenTcp(line.port) : OpenTerminal(line.port);
    const PerCycle m = fd >= 0 ? MasterCycle(fd, cycles) : PerCycle{};
    if (fd >= 0) ::close(fd);
    const PerCycle c = CliCycle(line.port, cycles);
    if (m.wallMs < 0 || c.wallMs < 0) {
      return std::fprintf(stderr, "%s: round %d failed (master %.1f, cli %.1f)\n", line.what, r + 1, m.wallMs,
                          c.wallMs), 1;
    }
    master.push_back(m.wallMs);
    cli.push_back(c.wallMs);
    masterCpu.push_back(m.cpuMs);
    cliCpu.push_back(c.cpuMs);
    std::printf("  %-8s round %d: minimal master %7.2f ms/cycle (cpu %.3f), zelvan-cli --fast %7.2f ms/cycle "
                "(cpu %.3f)\n", line.what, r + 1, m.wallMs, m.cpuMs, c.wallMs, c.cpuMs);
  }
  const double mm = Median(master), cm = Median(cli);
  std::printf("%-8s median: minimal master %.2f ms/cycle (cpu %.3f ms), zelvan-cli --fast %.2f ms/cycle (cpu %.3f "
              "ms): %.3f x (goal at most 1.02 x)\n",
              line.what, mm, Median(masterCpu), cm, Median(cliCpu), cm / mm);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100000) : 30;
  const int rounds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100) : 5;
  zelvan::e2e::SimProcess sim({"--steady", "--pace"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  std::printf("fast mode, poll cycle of six at 9600 baud, simulator pacing; %d cycles x %d rounds; %ld cores, "
              "load %.1f\n", cycles, rounds, cores, load);
  int failed = Compare({"pty", sim.PortPath(), false}, cycles, rounds);
  zelvan::e2e::SimProcess bridged({"--steady", "--pace"});
  zelvan::e2e::Ser2netProcess ser2net({{zelvan::e2e::Ser2netBridge::Kind::kRaw, bridged.PortPath()}});
  if (!bridged.Started() || !ser2net.Started()) {
    return std::fprintf(stderr, "ser2net did not start: %s\n", ser2net.Output().c_str()), 1;
  }
  failed += Compare({"ser2net", ser2net.Name(0), true}, cycles, rounds);
  return failed == 0 ? 0 : 1;
}
