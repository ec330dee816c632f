/*
 * Runs the real console window in a process of its own, works it through its buttons, and prints
 * one line with the transactions, CPU and wall time of a measured span. The order matters: open
 * the port, start polling, warm up, mark, run the span, mark again. Both marks are taken just
 * after the sent count changes, so the span holds whole transactions. With idle the count need not
 * move and the marks are taken by time alone.
 */
#include "WindowChild.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/EventLoopWait.h"
#include "ui/common/TemplateFont.h"
#include "ui/console/ZelvanDlg.h"

namespace zelvan::bench {

namespace {

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);  // every thread of the process, ended ones too
  return u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3 + u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
}

double WallMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class Widget>
Widget* Find(const QWidget& window, int id) {
  // The window's controls are looked up by object name, the decimal text of their id; a missing
  // one gives null.
  return window.findChild<Widget*>(QString::number(id));
}

// The next change of the sent count, within `ms`: the end of a transaction.
bool NextCount(QLineEdit& count, int ms) {
  QEventLoop loop;
  const auto changed = QObject::connect(&count, &QLineEdit::textChanged, &loop, &QEventLoop::quit);
  bool seen = true;
  // The loop is the timer's context, so a timer still pending when this returns cannot fire into
  // the dead local.
  QTimer::singleShot(ms, &loop, [&] {
    seen = false;
    loop.quit();
  });
  loop.exec();
  QObject::disconnect(changed);
  return seen;
}

struct Mark {
  long long count = 0;
  double cpuMs = 0;
  double wallMs = 0;
};

// Braces evaluate left to right: the count is read first, then the two clocks.
Mark Take(const QLineEdit& count) { return {count.text().toLongLong(), CpuMs(), WallMs()}; }

// Port opened and, unless `polling` is false, polling started with the
// window's own controls.
bool StartPolling(ZelvanDlg& window, const QString& port, bool fast, bool polling) {
  auto* portButton = Find<QPushButton>(window, ZelvanDlg::kPortButton);
  auto* poll = Find<QPushButton>(window, ZelvanDlg::kPollButton);
  auto* fastMode = Find<QCheckBox>(window, ZelvanDlg::kFastMode);
  if (portButton == nullptr || poll == nullptr || fastMode == nullptr) return false;
  window.SetPortName(port);
  // The button's text before the click; a change from it is the sign that the port opened.
  const QString closed = portButton->text();
  portButton->click();
  if (!RunUntil([&] { return portButton->text() != closed; }, 10000, 50)) return false;
  if (!polling) return true;
  // Set before the poll click, so the first cycle already runs in the chosen mode.
  fastMode->setChecked(fast);
  const QString idle = poll->text();
  poll->click();
  return RunUntil([&] { return poll->text() != idle; }, 10000, 50);
}

}  // namespace

int WindowChild(int argc, char** argv) {
  if (argc < 6) return 2;
  const bool fast = std::string(argv[2]) == "fast";
  const bool polling = std::string(argv[2]) != "idle";  // idle: the port open, nothing polled
  const QString port = QString::fromLocal8Bit(argv[3]);
  const int warmMs = std::atoi(argv[4]);
  const int spanMs = std::atoi(argv[5]);
  // Qt sees the program's name only, not the bench's own arguments. QApplication keeps a reference
  // to this count, so it must outlive app.
  int appArgc = 1;
  QApplication app(appArgc, argv);
  QApplication::setFont(zelvan::TemplateFont::Song(10));
  ZelvanDlg window;
  window.show();
  auto* count = Find<QLineEdit>(window, ZelvanDlg::kSentCount);
  if (count == nullptr || !StartPolling(window, port, fast, polling)) return std::printf("failed\n"), 1;
  // The condition never holds, so this just runs the window for the time. The clock is looked at
  // once a second: 1500 ms ends at about 2000.
  RunUntil([] { return false; }, warmMs, 1000);
  const int turn = fast ? 5000 : 10000;  // far beyond one transaction
  if (polling && !NextCount(*count, turn)) return std::printf("failed\n"), 1;
  const Mark start = Take(*count);
  RunUntil([] { return false; }, spanMs, 1000);
  if (polling && !NextCount(*count, turn)) return std::printf("failed\n"), 1;
  const Mark end = Take(*count);
  std::printf("%lld %.3f %.3f %s\n", end.count - start.count, end.cpuMs - start.cpuMs, end.wallMs - start.wallMs,
              qPrintable(QGuiApplication::platformName()));
  // Standard output to a pipe is held in a buffer, and the parent waits for this line while the
  // process runs on.
  std::fflush(stdout);
  RunUntil([] { return false; }, 60000, 1000);  // polling on until the bench stops it
  return 0;
}

}  // namespace zelvan::bench
