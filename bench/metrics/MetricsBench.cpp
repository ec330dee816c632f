// zelvan-metrics-bench: what scraping /metrics costs the line. Polls, in
// fast mode, a simulator that answers at once (no pacing), first without
// scrapes, then with a scrape loop on /metrics for the whole run, and
// prints for each the requests a second, the CLI's whole CPU time and, for
// the second, the scrapes made, their mean time and the page's size. Run
// by hand; it measures and prints, it asserts nothing. Every wait is bounded.
//
//   zelvan-metrics-bench [SECONDS [INTERVAL_MS [ROUNDS]]]
//   default: 5 rounds of 3 s without and 3 s with a scrape every 100 ms
//   (0: back to back)
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/CliProcess.h"
#include "support/SimProcess.h"
#include "support/HttpClient.h"
#include "support/ServedPort.h"

namespace {

using namespace std::chrono;
using zelvan::e2e::CliProcess;
using zelvan::e2e::SimProcess;
using zelvan::metrics_test::ServedPort;

struct RunFigures {
  bool ok = false;
  double seconds = 0;
  long requests = 0;
  double cpuSeconds = 0;
  long scrapes = 0;
  long failedScrapes = 0;
  double scrapeMs = 0;  // mean
  size_t pageBytes = 0;
};

// Scrapes `port` until `stop`, every `intervalMs` (0: back to back).
void ScrapeLoop(int port, int intervalMs, const std::atomic<bool>& stop, RunFigures& f) {
  double totalMs = 0;
  while (!stop.load()) {
    const auto start = steady_clock::now();
    const std::string answer = zelvan::metrics_test::Get(port, "/metrics", 2000);
    totalMs += duration<double, std::milli>(steady_clock::now() - start).count();
    if (answer.rfind("HTTP/1.1 200", 0) == 0) {
      ++f.scrapes;
      f.pageBytes = zelvan::metrics_test::Body(answer).size();
    } else {
      ++f.failedScrapes;
    }
    const auto next = start + milliseconds(intervalMs);
    while (!stop.load() && steady_clock::now() < next) std::this_thread::sleep_for(milliseconds(1));
  }
  const long made = f.scrapes + f.failedScrapes;
  f.scrapeMs = made > 0 ? totalMs / made : 0;
}

RunFigures Run(const SimProcess& sim, int seconds, bool scrape, int intervalMs) {
  RunFigures f;
  CliProcess cli({"--port", sim.PortPath(), "--fast", "--metrics", "0", "poll"});
  const int port = cli.Started() ? ServedPort(cli) : 0;
  if (port == 0) return f;
  std::atomic<bool> stop{false};
  std::thread scraper;
  if (scrape) scraper = std::thread([&] { ScrapeLoop(port, intervalMs, stop, f); });
  const auto start = steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  while (steady_clock::now() < end) cli.WaitForLine([](const std::string&) { return false; }, 100);
  stop = true;
  cli.Signal(SIGTERM);
  f.seconds = duration<double>(steady_clock::now() - start).count();
  if (scraper.joinable()) scraper.join();
  if (!cli.Finish(10000)) return f;
  for (const std::string& line : cli.Lines())
    if (line.rfind("Tx:", 0) == 0) ++f.requests;
  const rusage& u = cli.Usage();
  f.cpuSeconds = u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  f.ok = true;
  return f;
}

void Print(const char* what, const RunFigures& f) {
  if (!f.ok) {
    std::printf("  %-16s the run failed\n", what);
    return;
  }
  std::printf("  %-16s %6.0f requests/s  CLI CPU %.2f s of %.1f s (%.1f %%)", what,
              f.requests / f.seconds, f.cpuSeconds, f.seconds, 100.0 * f.cpuSeconds / f.seconds);
  if (f.scrapes + f.failedScrapes > 0)
    std::printf("  %ld scrapes (%ld failed), %.2f ms each, page %zu bytes", f.scrapes, f.failedScrapes,
                f.scrapeMs, f.pageBytes);
  std::printf("\n");
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// The machine's other load moves a flood's rate from run to run: runs
// without and with scrapes alternate, and the medians are compared.
int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int intervalMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 100;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  SimProcess sim({"--steady"});
  if (!sim.Started()) {
    std::fprintf(stderr, "zelvan-metrics-bench: the simulator did not start\n");
    return 1;
  }
  std::printf("fast-mode poll of an instant simulator, %d rounds of %d s, scrapes %s\n", rounds, seconds,
              intervalMs == 0 ? "back to back" : ("every " + std::to_string(intervalMs) + " ms").c_str());
  std::vector<double> rate[2], cpu[2];
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d\n", round);
    for (int scraped = 0; scraped < 2; ++scraped) {
      const RunFigures f = Run(sim, seconds, scraped == 1, intervalMs);
      Print(scraped == 1 ? "with scrapes" : "without scrapes", f);
      if (!f.ok) continue;
      rate[scraped].push_back(f.requests / f.seconds);
      cpu[scraped].push_back(100.0 * f.cpuSeconds / f.seconds);
    }
  }
  std::printf("median without scrapes: %6.0f requests/s, CLI CPU %.1f %% of wall time\n", Median(rate[0]),
              Median(cpu[0]));
  std::printf("median with scrapes:    %6.0f requests/s, CLI CPU %.1f %% of wall time\n", Median(rate[1]),
              Median(cpu[1]));
  return 0;
}
