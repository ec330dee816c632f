/*
 * Turns the event loop until a repeating timer finds the condition met or the time up.
 */
#include "EventLoopWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace zelvan::bench {

bool RunUntil(const std::function<bool()>& done, int ms, int everyMs) {
  QEventLoop loop;
  QElapsedTimer timer;
  timer.start();
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || timer.elapsed() >= ms) loop.quit();
  });
  check.start(everyMs);
  // A condition already met skips the loop.
  if (!done()) loop.exec();
  return done();
}

}  // namespace zelvan::bench
