// Paces what the window shows to the screen's rate rather than the line's:
// a request from any thread (it never waits) wakes the user-interface
// thread, which runs the flush at once when the last one was at least an
// interval ago, and otherwise once the interval is over. However many
// requests arrive meanwhile, there is one flush per interval at most, and
// a lone request is shown at once.
// The wake goes through an eventfd, as UiCallQueue's does, so that
// ThreadSanitizer sees every lock involved.
#pragma once

#include <atomic>
#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace zelvan {

class FramePacer final : public QObject {
  Q_OBJECT

 public:
  // Ten frames a second: a person reads no faster, and a 40 ms frame
  // cost the window twice the CPU when the line is about as fast.
  static constexpr int kIntervalMs = 100;

  // Must be constructed on the user-interface thread.
  explicit FramePacer(std::function<void()> flush, int intervalMs = kIntervalMs,
                      QObject* parent = nullptr);
  ~FramePacer() override;

  // From any thread, at once.
  void Request();
  // User-interface thread: the flush now, whatever the pace.
  void FlushNow();
  // Flushes run so far.
  int Flushes() const { return flushes_; }

 private:
  void OnWoken();

  std::function<void()> flush_;
  const int intervalMs_;
  std::atomic<bool> requested_{false};
  int eventFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer due_;
  QElapsedTimer sinceFlush_;
  int flushes_ = 0;
};

}  // namespace zelvan
