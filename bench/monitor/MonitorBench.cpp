// zelvan-monitor-bench: does zelvan-cli monitor keep up with an instant
// unit flooding the line, and what does it cost? zelvan-sim answers at once
// (no pacing, no delay) and copies its line to a tap; zelvan-cli polls it in
// fast mode, as fast as the line turns round, while zelvan-cli monitor
// listens on the tap. Prints the master's transactions and CPU time per
// transaction, the frames the monitor heard (requests and answers), how
// many it decoded, its CPU time per frame, and whether every frame was
// heard and every answer decoded.
// Usage: zelvan-monitor-bench [CYCLES] (default 500, 1 to 100000).
// Every wait is bounded: the master gets CYCLES * 50 ms + 30 s, the monitor
// 2 s to stop after its signal; either is killed past that and shown so.
// Exit status 0 when the monitor heard every request and decoded every
// answer the master had.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "support/CliJson.h"
#include "support/CliProcess.h"
#include "support/SimProcess.h"

namespace {

using zelvan::e2e::CliJson;
using zelvan::e2e::CliProcess;
using zelvan::e2e::JsonLeaf;
using zelvan::e2e::SimProcess;

constexpr int kReadyMs = 10000;
constexpr int kStopMs = 2000;

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long long Field(const std::map<std::string, JsonLeaf>& doc, const std::string& path) {
  const auto it = doc.find(path);
  return it == doc.end() ? -1 : std::atoll(it->second.text.c_str());
}

bool LastJson(const CliProcess& p, std::map<std::string, JsonLeaf>& doc) {
  if (p.Lines().empty()) return false;
  std::string error;
  return CliJson::Parse(p.Lines().back(), doc, error);
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 500;
  if (cycles < 1 || cycles > 100000) {
    std::fprintf(stderr, "usage: zelvan-monitor-bench [CYCLES]   (1 to 100000, default 500)\n");
    return 2;
  }
  const std::string tap = "/tmp/zelvan-monitor-bench-" + std::to_string(getpid());
  SimProcess sim({"--steady", "--tap", tap});
  if (!sim.Started()) return 1;
  CliProcess monitor({"--port", tap, "--json", "--quiet", "monitor"});
  if (!monitor.WaitForLine([](const std::string& l) { return l.rfind("monitor: listening on ", 0) == 0; },
                           kReadyMs)) {
    std::fprintf(stderr, "the monitor did not start listening\n");
    return 1;
  }
  CliProcess master({"--port", sim.PortPath(), "--fast", "--json", "--quiet", "poll", "--cycles",
                     std::to_string(cycles)});
  const bool masterDone = master.Finish(cycles * 50 + 30000);
  monitor.Signal(SIGINT);
  const bool monitorDone = monitor.Finish(kStopMs);
  std::map<std::string, JsonLeaf> m, h;
  if (!masterDone || !monitorDone || !LastJson(master, m) || !LastJson(monitor, h)) {
    std::fprintf(stderr, "a run did not end or gave no report (master %s, monitor %s)\n",
                 masterDone ? "ended" : "killed", monitorDone ? "ended" : "killed");
    return 1;
  }
  const long long transactions = Field(m, "perCommand.total.transactions");
  const long long sent = Field(m, "stats.sentCount");
  const long long answered = Field(m, "stats.answeredCount");
  const long long heardRequests = Field(h, "monitor.requests");
  const long long heardAnswers = Field(h, "monitor.answers");
  const long long decoded = Field(h, "monitor.validAnswers");
  const long long frames = heardRequests + heardAnswers;
  const double masterCpu = CpuSeconds(master.Usage());
  const double monitorCpu = CpuSeconds(monitor.Usage());
  std::printf("master:  %lld transactions (%lld requests, %lld answered) in %.2f s wall, %.3f s CPU, "
              "%.1f us CPU per transaction\n",
              transactions, sent, answered, master.WallSeconds(), masterCpu,
              transactions > 0 ? masterCpu * 1e6 / static_cast<double>(transactions) : 0.0);
  std::printf("monitor: %lld frames heard (%lld requests, %lld answers), %lld decoded, %lld bytes, %.3f s CPU, "
              "%.1f us CPU per frame\n",
              frames, heardRequests, heardAnswers, decoded, Field(h, "monitor.bytesHeard"), monitorCpu,
              frames > 0 ? monitorCpu * 1e6 / static_cast<double>(frames) : 0.0);
  const bool kept = heardRequests == sent && decoded == answered;
  std::printf("kept up: %s (every request heard: %s, every answer decoded: %s)\n", kept ? "yes" : "no",
              heardRequests == sent ? "yes" : "no", decoded == answered ? "yes" : "no");
  return kept ? 0 : 1;
}
