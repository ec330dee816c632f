/*
 * Builds and shows a window, runs the event loop by hand until the window is exposed, then prints
 * one line of time marks and stays in exec().
 */
#include "ShownChild.h"

#include <cstdio>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "MapWatch.h"

namespace zelvan::bench {

int ShowAndReport(int64_t entered, int64_t applied, const std::function<QWidget*()>& build) {
  QWidget* window = build();
  const int64_t built = MonotonicNs();
  window->show();
  const int64_t shown = MonotonicNs();
  // Null until the native window exists, so the loop fetches it again on each pass.
  QWindow* handle = window->windowHandle();
  while (handle == nullptr || !handle->isExposed()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    handle = window->windowHandle();
  }
  std::printf("%lld %lld %lld %lld %lld %s\n", static_cast<long long>(entered), static_cast<long long>(applied),
              static_cast<long long>(built), static_cast<long long>(shown), static_cast<long long>(MonotonicNs()),
              qPrintable(QGuiApplication::platformName()));
  // Stdout to a pipe is fully buffered, and exec() would hold the line back from the waiting
  // parent.
  std::fflush(stdout);
  return QApplication::exec();  // until stopped by the parent
}

}  // namespace zelvan::bench
