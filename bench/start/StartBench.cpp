// zelvan-start-bench: the time from starting a process to its window mapped
// and shown (its first expose), for the console window and for a bare Qt
// dialog the bench builds itself with the same CJK font and about as many
// widgets (55: group boxes, labels, line edits, combo boxes, buttons, check
// boxes, three text boxes), and each one's private memory then. Each is a
// child process of this program, started afresh, in interleaved runs; the
// medians and their ratio are printed. Run it under an X server (xvfb-run)
// with QT_QPA_PLATFORM=xcb, as a user's window is drawn; the platform used
// is printed. The console is also started with its date box's calendar made
// before the show, as it was before it was made on demand. It measures and
// prints, it asserts nothing.
//
//   zelvan-start-bench [ROUNDS]   (default 5)
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

#include "support/ChildSpawn.h"
#include "ui/common/TemplateFont.h"
#include "ui/console/ZelvanDlg.h"

namespace {

int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long PrivateKb() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  long total = 0;
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Private_", 0) == 0) total += std::atol(line.c_str() + line.find(':') + 1);
  return total;
}

// The bare dialog: the console's kinds of widgets, about as many, nothing behind them.
QDialog* BareDialog() {
  auto* dialog = new QDialog;
  auto* grid = new QGridLayout(dialog);
  for (int g = 0; g < 5; ++g) {  // 5 boxes of 9 controls each, with the boxes 50 widgets
    auto* group = new QGroupBox(QStringLiteral("串口设置 %1").arg(g), dialog);
    auto* layout = new QGridLayout(group);
    for (int row = 0; row < 2; ++row) {
      layout->addWidget(new QLabel(QStringLiteral("命令地址："), group), row, 0);
      layout->addWidget(new QLineEdit(group), row, 1);
      auto* combo = new QComboBox(group);
      combo->addItems({QStringLiteral("获取模拟量数据"), QStringLiteral("获取告警状态")});
      layout->addWidget(combo, row, 2);
      layout->addWidget(new QPushButton(QStringLiteral("发送命令"), group), row, 3);
    }
    layout->addWidget(new QCheckBox(QStringLiteral("快速应答"), group), 2, 0);
    grid->addWidget(group, g / 2, g % 2);
  }
  for (int t = 0; t < 3; ++t) grid->addWidget(new QPlainTextEdit(dialog), 4, t);  // 53 and the dialog
  return dialog;
}

// Child: builds its window, shows it and reports the first expose.
// `eager`: the date box's calendar made before the show, as it once was.
int Child(int argc, char** argv, bool console, bool eager) {
  QApplication app(argc, argv);
  QApplication::setFont(zelvan::TemplateFont::Song(10));
  QWidget* window = console ? static_cast<QWidget*>(new ZelvanDlg) : BareDialog();
  if (eager)
    for (QDateEdit* date : window->findChildren<QDateEdit*>()) date->calendarWidget();
  window->show();
  QWindow* handle = window->windowHandle();
  while (handle == nullptr || !handle->isExposed()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    handle = window->windowHandle();
  }
  std::printf("%lld %ld %s\n", static_cast<long long>(MonotonicNs()), PrivateKb(),
              qPrintable(QGuiApplication::platformName()));
  std::fflush(stdout);
  pause();  // stopped by the parent
  return 0;
}

struct Start {
  double ms = 0;
  long privateKb = 0;
  std::string platform;
};

// One child run: spawned, its report read within 20 s, then stopped by pid.
bool RunChild(const char* self, const char* mode, Start& start) {
  const int64_t before = MonotonicNs();
  zelvan::e2e::SpawnedChild child = zelvan::e2e::SpawnChild(self, {mode});
  if (child.pid <= 0) return false;
  std::string line;
  const int64_t deadline = before + 20000000000LL;
  while (line.find('\n') == std::string::npos && MonotonicNs() < deadline) {
    pollfd p{child.stdoutFd, POLLIN, 0};
    if (poll(&p, 1, 200) != 1) continue;
    char buffer[256];
    const ssize_t n = read(child.stdoutFd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  zelvan::e2e::StopChild(child.pid, 2000);
  close(child.stdoutFd);
  if (child.stderrFd >= 0) close(child.stderrFd);
  long long shown = 0;
  char platform[64] = {};
  if (std::sscanf(line.c_str(), "%lld %ld %63s", &shown, &start.privateKb, platform) != 3) return false;
  start.ms = (shown - before) / 1e6;
  start.platform = platform;
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--console" || mode == "--eager") return Child(argc, argv, true, mode == "--eager");
  if (mode == "--bare") return Child(argc, argv, false, false);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<double> consoleMs, bareMs, consoleKb, bareKb, eagerMs;
  std::string platform;
  for (int round = 0; round < rounds; ++round) {  // interleaved: the load falls on both
    Start console, bare, eager;
    if (!RunChild(argv[0], "--console", console) || !RunChild(argv[0], "--bare", bare) ||
        !RunChild(argv[0], "--eager", eager))
      return std::fprintf(stderr, "a child did not show its window within 20 s\n"), 1;
    consoleMs.push_back(console.ms), bareMs.push_back(bare.ms);
    consoleKb.push_back(console.privateKb), bareKb.push_back(bare.privateKb);
    eagerMs.push_back(eager.ms);
    platform = console.platform;
  }
  std::printf("zelvan-start-bench: start to a shown window (first expose, %s), medians of %d interleaved runs\n",
              platform.c_str(), rounds);
  std::printf("  console window     %7.1f ms, private memory %6.0f kB\n", Median(consoleMs), Median(consoleKb));
  std::printf("  console, calendar made at start %5.1f ms (as before it was made on demand)\n", Median(eagerMs));
  std::printf("  bare Qt dialog     %7.1f ms, private memory %6.0f kB\n", Median(bareMs), Median(bareKb));
  std::printf("  ratio              %7.2f x time (goal at most 1.1 x), %.2f x memory (goal at most 1.3 x)\n",
              Median(consoleMs) / Median(bareMs), Median(consoleKb) / Median(bareKb));
  return 0;
}
