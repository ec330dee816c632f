// zelvan-start-bench: the time from starting a process to its window mapped
// (as the X server tells a window manager), for the program itself
// (zelvan, unchanged), for its console window built in a child of this
// bench (which also stamps its first expose and the phases on the way), and
// for a bare Qt dialog the bench builds with the same CJK font and about as
// many controls (53: group boxes, labels, line edits, combo boxes, buttons,
// check boxes, three text boxes): in a program of its own linked with Qt
// alone (zelvan-bare-dialog, the baseline), and in a child of this bench,
// which loads the program's libraries as well; then each one's private memory
// (anonymous pages) and CPU (all threads) 200 ms after the map. Every child
// is started afresh, in interleaved rounds, and stopped by pid; the medians
// and the ratios to the bare dialog are printed with the core count and
// load. It needs an X server (DISPLAY):
//
//   xvfb-run -a -s '-screen 0 1920x1200x24' zelvan-start-bench [ROUNDS]   (default 7)
//
// It measures and prints, it asserts nothing.
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>

#include "BareDialog.h"
#include "common/BenchSupport.h"
#include "MapWatch.h"
#include "ShownChild.h"
#include "support/ChildSpawn.h"
#include "ui/common/TemplateFont.h"
#include "ui/console/ZelvanDlg.h"

namespace {

using zelvan::bench::LoadAverage;
using zelvan::bench::MonotonicNs;
using zelvan::bench::ReadLine;


// Child: the console, or the bare dialog in this program (with the
// program's libraries loaded), shown and its first expose reported.
int Child(char** argv, bool console) {
  const int64_t entered = MonotonicNs();
  // The application object alone, with the windows' font; the program's
  // own start (settings, language, translations) is the first row's.
  int appArgc = 1;
  QApplication app(appArgc, argv);
  QApplication::setFont(zelvan::TemplateFont::Song(10));
  return zelvan::bench::ShowAndReport(entered, MonotonicNs(), [console] {
    return console ? static_cast<QWidget*>(new ZelvanDlg) : zelvan::bench::BareDialog();
  });
}

// The process's anonymous memory: what it holds itself (heap, stacks, pages
// it wrote). Its private file pages are left out: library and program pages
// no other process happens to map at the moment, or dirty in the page cache
// after a build, they move with whatever else the machine does.
long AnonymousKb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Anonymous:", 0) == 0) return std::atol(line.c_str() + line.find(':') + 1);
  return 0;
}

// CPU of every live thread, in ms, from the scheduler's own count (ns).
double CpuMs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return 0;
  double ns = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
    double onCpu = 0;
    if (stat >> onCpu) ns += onCpu;
  }
  closedir(dir);
  return ns / 1e6;
}

struct Start {
  double mappedMs = 0;  // from the spawn to the X server's map
  long anonymousKb = 0;
  double cpuMs = 0;
  // Children of the bench only: where the time went, to the first expose.
  double phaseMs[5] = {};
  std::string platform;
};

constexpr const char* kPhases[5] = {"exec to main", "application", "window built", "show()", "to expose"};

bool ReadMarks(const std::string& line, int64_t before, Start& start) {
  long long marks[6] = {before};
  char platform[64] = {};
  if (std::sscanf(line.c_str(), "%lld %lld %lld %lld %lld %63s", &marks[1], &marks[2], &marks[3], &marks[4],
                  &marks[5], platform) != 6)
    return false;
  for (int i = 0; i < 5; ++i) start.phaseMs[i] = (marks[i + 1] - marks[i]) / 1e6;
  start.platform = platform;
  return true;
}

// One child run: spawned, its map awaited within 20 s, its memory and CPU
// read 200 ms later (its first paint done), then stopped by pid.
bool RunChild(zelvan::bench::MapWatch& watch, const std::string& program, const std::vector<std::string>& args,
              bool reports, Start& start) {
  watch.Drain();
  const int64_t before = MonotonicNs();
  const zelvan::e2e::SpawnedChild child = zelvan::e2e::SpawnChild(program, args);
  if (child.pid <= 0) return false;
  const int64_t mapped = watch.NextMap(before + 20000000000LL);
  bool ok = mapped > 0 && (!reports || ReadMarks(ReadLine(child.stdoutFd, 20000), before, start));
  if (ok) {
    const int64_t settled = mapped + 200000000LL;
    while (MonotonicNs() < settled) usleep(10000);
    start.mappedMs = (mapped - before) / 1e6;
    start.anonymousKb = AnonymousKb(child.pid);
    start.cpuMs = CpuMs(child.pid);
  }
  zelvan::e2e::StopChild(child.pid, 3000);
  close(child.stdoutFd);
  if (child.stderrFd >= 0) close(child.stderrFd);
  return ok;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Kind {
  const char* name;
  std::vector<Start> runs;
  double Median(double Start::*field) const {
    std::vector<double> v;
    for (const Start& s : runs) v.push_back(s.*field);
    return ::Median(v);
  }
  double MedianKb() const {
    std::vector<double> v;
    for (const Start& s : runs) v.push_back(static_cast<double>(s.anonymousKb));
    return ::Median(v);
  }
  double Phase(int i) const {
    std::vector<double> v;
    for (const Start& s : runs) v.push_back(s.phaseMs[i]);
    return ::Median(v);
  }
};

constexpr int kKinds = 4;

void Print(const Kind kinds[kKinds], int rounds, const std::string& loadBefore) {
  const Kind& bare = kinds[2];
  std::printf("zelvan-start-bench: start to a mapped window, medians of %d interleaved rounds (%s)\n", rounds,
              kinds[1].runs.front().platform.c_str());
  std::printf("  machine: %ld cores online, load average %s before, %s after\n", sysconf(_SC_NPROCESSORS_ONLN),
              loadBefore.c_str(), LoadAverage().c_str());
  std::printf("  %-26s %10s %10s %16s %10s %10s\n", "", "mapped", "ratio", "anonymous mem", "ratio", "CPU");
  for (int k = 0; k < kKinds; ++k) {
    const Kind& kind = kinds[k];
    std::printf("  %-26s %7.1f ms %8.2f x %13.0f kB %8.2f x %7.1f ms\n", kind.name, kind.Median(&Start::mappedMs),
                kind.Median(&Start::mappedMs) / bare.Median(&Start::mappedMs), kind.MedianKb(),
                kind.MedianKb() / bare.MedianKb(), kind.Median(&Start::cpuMs));
  }
  std::printf("  goals: the program at most 1.1 x the bare dialog's time (%s), at most 1.3 x its memory\n",
              bare.name);
  std::printf("  %-26s", "phases to the first expose");
  for (const char* phase : kPhases) std::printf("%14s", phase);
  for (int k = 1; k < kKinds; ++k) {
    std::printf("\n  %-26s", kinds[k].name);
    for (int i = 0; i < 5; ++i) std::printf("%11.1f ms", kinds[k].Phase(i));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--console" || mode == "--bare") return Child(argv, mode == "--console");
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  zelvan::bench::MapWatch watch;
  if (!watch.Connected()) return std::fprintf(stderr, "zelvan-start-bench needs an X server (DISPLAY): run it in xvfb-run\n"), 1;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  const std::string loadBefore = LoadAverage();
  Kind kinds[kKinds] = {{"zelvan (the program)", {}},
                        {"console window in a child", {}},
                        {"bare dialog, Qt alone", {}},
                        {"bare dialog in a child", {}}};
  for (int round = 0; round < rounds; ++round) {  // interleaved: the load falls on all
    Start starts[kKinds];
    if (!RunChild(watch, ZELVAN_PROGRAM_PATH, {}, false, starts[0]) ||
        !RunChild(watch, argv[0], {"--console"}, true, starts[1]) ||
        !RunChild(watch, ZELVAN_BARE_DIALOG_PATH, {}, true, starts[2]) ||
        !RunChild(watch, argv[0], {"--bare"}, true, starts[3]))
      return std::fprintf(stderr, "a child did not map its window within 20 s\n"), 1;
    for (int k = 0; k < kKinds; ++k) kinds[k].runs.push_back(starts[k]);
  }
  Print(kinds, rounds, loadBefore);
  return 0;
}
