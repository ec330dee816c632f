// zelvan-flood-bench: the console window polling in fast mode a unit that
// answers at once (zelvan-sim without --pace), as a USB adapter or a
// network serial server nearly does: transactions a second, how far the
// window's counts and send log are behind the line, how soon 停止读取实时数据
// stops polling, and the process's memory at start and end; then the
// window's own thread's CPU with the port open and nothing polled. What
// the window costs beside the CLI, whole processes, is zelvan-cost-bench's.
// Usage: zelvan-flood-bench [FLOOD_SECONDS [IDLE_SECONDS]] (default 60, 30).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise; a
// user's window is drawn as under an X server: run it in xvfb-run with
// QT_QPA_PLATFORM=xcb for the figures that count.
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

#include "common/EventLoopWait.h"
#include "FloodProbe.h"
#include "support/SimProcess.h"
#include "console/ConsoleCore.h"
#include "ui/common/TemplateFont.h"
#include "ui/console/ZelvanDlg.h"

namespace {

using zelvan::bench::FloodProbe;
using zelvan::bench::RunUntil;
using zelvan::e2e::SimProcess;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of the calling thread: the window's, when called on it.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(zelvan::TemplateFont::Song(10));
  const int floodSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  int rc = FloodRun(floodSeconds);
  std::fflush(stdout);
  rc |= IdleRun(idleSeconds);
  return rc;
}
