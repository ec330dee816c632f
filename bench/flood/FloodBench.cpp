// zelvan-flood-bench: the console window polling in fast mode a unit that
// answers at once (zelvan-sim without --pace), as a USB adapter or a
// network serial server nearly does: transactions a second, how far the
// window's counts and send log are behind the line, how soon 停止读取实时数据
// stops polling, and the process's memory at start and end. Then the
// window's CPU per transaction while polling the pacing simulator at 9600
// baud, in fast and in fixed mode: its own thread's, and the whole
// process's (all threads, from /proc/self/stat), beside zelvan-cli polling
// the same simulator in the same mode, whole process, in the same run; the
// ratio of the two per transaction.
// Usage: zelvan-flood-bench [FLOOD_SECONDS [PACED_SECONDS]] (default 60, 30).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise; a
// user's window is drawn as under an X server: run it in xvfb-run with
// QT_QPA_PLATFORM=xcb for the figures that count.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "FloodProbe.h"
#include "support/CliProcess.h"
#include "support/SimProcess.h"
#include "protocol/CommandSet.h"
#include "console/ConsoleCore.h"
#include "ui/common/TemplateFont.h"
#include "ui/console/ZelvanDlg.h"

namespace {

using zelvan::bench::FloodProbe;
using zelvan::e2e::SimProcess;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of the calling thread: the window's, when called on it.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// CPU time of the whole process, all threads (utime + stime of /proc/self/stat).
double ProcessCpuMs() {
  std::ifstream stat("/proc/self/stat");
  std::string text;
  std::getline(stat, text);
  const size_t end = text.rfind(')');  // the name may hold spaces
  if (end == std::string::npos) return 0;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int n = 3; fields >> field && n <= 15; ++n) {  // fields 14 and 15: utime, stime
    if (n == 14) utime = std::atof(field.c_str());
    if (n == 15) stime = std::atof(field.c_str());
  }
  return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") return status >> value ? value : 0;
    status.ignore(4096, '\n');
  }
  return 0;
}

// Lets the window run in its own event loop until `done` (looked at every
// 10 ms) or `ms` pass.
bool RunUntil(const std::function<bool()>& done, int ms) {
  QEventLoop loop;
  QElapsedTimer timer;
  timer.start();
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || timer.elapsed() >= ms) loop.quit();
  });
  check.start(10);
  if (!done()) loop.exec();
  return done();
}

// The event loop alone for `ms`, nothing else woken.
void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A shown console on `sim`'s port, the port open.
struct Console {
  std::unique_ptr<ZelvanDlg> window;
  std::unique_ptr<FloodProbe> probe;

  // The console's controls carry their ids as object names.
  QWidget* Control(int id) const { return window->findChild<QWidget*>(QString::number(id)); }
  QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
  zelvan::ConsoleCore& Core() const { return window->Console(); }
};

bool OpenConsole(Console& c, const SimProcess& sim, bool fast) {
  c.window = std::make_unique<ZelvanDlg>();
  c.window->show();
  c.window->SetPortName(QString::fromStdString(sim.PortPath()));
  c.Button(ZelvanDlg::kPortButton)->click();
  if (!RunUntil([&] { return c.Core().PortOpen() && !c.window->Busy(); }, 10000)) return false;
  qobject_cast<QCheckBox*>(c.Control(ZelvanDlg::kFastMode))->setChecked(fast);
  c.probe = std::make_unique<FloodProbe>(qobject_cast<QLineEdit*>(c.Control(ZelvanDlg::kSentCount)),
                                         qobject_cast<QPlainTextEdit*>(c.Control(ZelvanDlg::kSendLog)));
  c.Core().Subscribe(*c.probe);
  return true;
}

void CloseConsole(Console& c) {
  c.Core().Unsubscribe(*c.probe);
  c.window.reset();
  c.probe.reset();
}

struct StopFigures {
  double handledMs = 0;  // the click posted to its handler
  double offMs = 0;      // the click posted to polling off
  int64_t after = 0;     // transactions ended after the handler stopped polling
};

// 停止读取实时数据 clicked as the window system delivers it: queued behind
// whatever the window has to do.
StopFigures StopPolling(Console& c) {
  StopFigures f;
  std::atomic<int64_t> atStop{-1};
  Clock::time_point handled;
  Clock::time_point off;
  std::thread watch;
  QPushButton* poll = c.Button(ZelvanDlg::kPollButton);
  // Connected after the console's own handler, so it runs once that stopped
  // polling; the wait for polling off goes on beside the window.
  const auto connection = QObject::connect(poll, &QPushButton::clicked, [&] {
    handled = Clock::now();
    atStop = c.probe->Transactions();
    watch = std::thread([&] {
      c.Core().WaitPollingFinished();
      off = Clock::now();
    });
  });
  const Clock::time_point posted = Clock::now();
  QTimer::singleShot(0, poll, &QPushButton::click);
  RunUntil([&] { return atStop.load() >= 0 && !c.Core().PollingActive(); }, 120000);
  if (watch.joinable()) watch.join();
  c.Core().Drain();
  QObject::disconnect(connection);
  f.handledMs = Ms(handled - posted);
  f.offMs = Ms(off - posted);
  f.after = c.probe->Transactions() - atStop.load();
  return f;
}

int FloodRun(int seconds) {
  SimProcess sim({"--steady"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
  Console c;
  if (!OpenConsole(c, sim, true)) return std::fprintf(stderr, "cannot open %s\n", sim.PortPath().c_str()), 1;
  RunFor(500);
  const long rssStart = RssKb();
  std::printf("fast polling of an instant unit, console shown, %d s\n", seconds);
  c.Button(ZelvanDlg::kPollButton)->click();
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadCpuMs();
  for (int s = 0; s < seconds;) {
    const int step = std::min(10, seconds - s);
    RunFor(step * 1000);
    s += step;
    std::printf("  %3d s: %9lld transactions, RSS %ld kB\n", s, static_cast<long long>(c.probe->Transactions()),
                RssKb());
  }
  const double wall = Ms(Clock::now() - start);
  const double cpu = ThreadCpuMs() - cpuStart;
  const int64_t transactions = c.probe->Transactions();
  const StopFigures stop = StopPolling(c);
  std::printf("  transactions a second        %10.0f\n", transactions / wall * 1000.0);
  std::printf("  window lag, count shown      %10.1f ms mean, %.1f ms max\n", c.probe->MeanLagMs(),
              c.probe->MaxLagMs());
  std::printf("  window lag, log line stamp   %10d s at most (stamps to the second)\n", c.probe->MaxStampLagS());
  std::printf("  paints of the sent count     %10.1f a second\n", c.probe->Paints() / wall * 1000.0);
  std::printf("  window thread CPU            %10.1f %% of a core\n", cpu / wall * 100.0);
  std::printf("  stop: click handled after    %10.1f ms, polling off after %.1f ms, %lld transaction(s) after\n",
              stop.handledMs, stop.offMs, static_cast<long long>(stop.after));
  RunFor(500);
  std::printf("  RSS start -> end             %10ld kB -> %ld kB\n", rssStart, RssKb());
  CloseConsole(c);
  return 0;
}

// What the window costs with the port open and nothing polled: its floor.
int IdleRun(int seconds) {
  SimProcess sim({"--steady", "--pace"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
  Console c;
  if (!OpenConsole(c, sim, false)) return std::fprintf(stderr, "cannot open %s\n", sim.PortPath().c_str()), 1;
  RunFor(1000);
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadCpuMs();
  RunFor(seconds * 1000);
  const double cpu = ThreadCpuMs() - cpuStart;
  const double wall = Ms(Clock::now() - start);
  std::printf("port open, no polling, console shown, %d s\n", seconds);
  std::printf("  window thread CPU            %10.3f %% of a core (%.1f ms of %.0f ms)\n", cpu / wall * 100.0, cpu,
              wall);
  CloseConsole(c);
  return 0;
}

// zelvan-cli polling `sim` for `cycles` cycles: its whole process's CPU
// per transaction, from the kernel's accounting of the reaped child.
double CliMsPerTransaction(const SimProcess& sim, bool fast, int cycles) {
  std::vector<std::string> args = {"--port", sim.PortPath(), "poll", "--cycles", std::to_string(cycles)};
  if (fast) args.insert(args.begin(), "--fast");
  zelvan::e2e::CliProcess cli(args);
  if (!cli.Started() || !cli.Finish(cycles * 10000 + 20000) || cli.ExitCode() != 0) return 0;
  const rusage& u = cli.Usage();
  const double cpu = u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3 + u.ru_stime.tv_sec * 1e3 +
                     u.ru_stime.tv_usec / 1e3;
  std::printf("  zelvan-cli%s poll --cycles %d   %.1f ms CPU, whole process, %.1f s\n", fast ? " --fast" : "",
              cycles, cpu, cli.WallSeconds());
  return cpu / (cycles * static_cast<double>(zelvan::kPollCycle.size()));
}

// The window's CPU per transaction of polling the pacing simulator, its
// thread's and its whole process's, then the CLI on the same simulator.
int PacedRun(bool fast, int seconds) {
  SimProcess sim({"--steady", "--pace"});
  if (!sim.Started()) return std::fprintf(stderr, "zelvan-sim did not start\n"), 1;
  Console c;
  if (!OpenConsole(c, sim, fast)) return std::fprintf(stderr, "cannot open %s\n", sim.PortPath().c_str()), 1;
  c.Button(ZelvanDlg::kPollButton)->click();
  RunFor(2000);  // past the first cycle
  c.probe->Reset();
  const int64_t before = c.probe->Transactions();
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadCpuMs();
  const double processStart = ProcessCpuMs();
  RunFor(seconds * 1000);
  const double cpu = ThreadCpuMs() - cpuStart;
  const double process = ProcessCpuMs() - processStart;
  const double wall = Ms(Clock::now() - start);
  const int64_t n = c.probe->Transactions() - before;
  StopPolling(c);
  std::printf("%s polling of the pacing simulator at 9600, console shown (%s), %d s\n", fast ? "fast" : "fixed-wait",
              qPrintable(QGuiApplication::platformName()), seconds);
  std::printf("  transactions a second        %10.2f\n", n / wall * 1000.0);
  std::printf("  window thread CPU            %10.3f %% of a core (%.1f ms of %.0f ms)\n", cpu / wall * 100.0, cpu,
              wall);
  std::printf("  whole process CPU            %10.3f %% of a core (%.1f ms), all threads\n", process / wall * 100.0,
              process);
  const double windowPerTx = n > 0 ? process / static_cast<double>(n) : 0.0;
  std::printf("  per transaction              %10.3f ms thread, %.3f ms process\n",
              n > 0 ? cpu / static_cast<double>(n) : 0.0, windowPerTx);
  std::printf("  paints of the sent count     %10.1f a second\n", c.probe->Paints() / wall * 1000.0);
  CloseConsole(c);
  // The same line's worth of cycles (the whole run, a cycle's six commands each).
  const int cycles = std::max(1, static_cast<int>(n / static_cast<int64_t>(zelvan::kPollCycle.size())));
  const double cliPerTx = CliMsPerTransaction(sim, fast, cycles);
  if (cliPerTx <= 0) return std::fprintf(stderr, "zelvan-cli did not finish\n"), 1;
  std::printf("  CLI per transaction          %10.3f ms process\n", cliPerTx);
  std::printf("  window / CLI                 %10.2f x per transaction (goal at most 2 x)\n", windowPerTx / cliPerTx);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(zelvan::TemplateFont::Song(10));
  const int floodSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int pacedSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  int rc = FloodRun(floodSeconds);
  std::fflush(stdout);
  rc |= PacedRun(true, pacedSeconds);
  std::fflush(stdout);
  rc |= PacedRun(false, pacedSeconds);
  std::fflush(stdout);
  rc |= IdleRun(pacedSeconds);
  return rc;
}
