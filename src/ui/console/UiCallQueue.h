// Carries calls from the line worker over to the user-interface thread, in
// the order they were posted, without making the caller wait for them.
// The user-interface thread is woken through an eventfd watched by a socket
// notifier: Qt's own cross-thread event posting takes locks that
// ThreadSanitizer cannot see, and we want its reports to stay meaningful.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

class QSocketNotifier;

namespace zelvan {

class UiCallQueue final : public QObject {
  Q_OBJECT

 public:
  // Must be constructed on the user-interface thread.
  explicit UiCallQueue(QObject* parent = nullptr);
  ~UiCallQueue() override;

  bool OnUiThread() const;
  // Queues `call` for the user-interface thread and returns at once, from
  // any thread (there too: it runs after what was queued before). After
  // Shutdown() calls are dropped.
  void Post(std::function<void()> call);
  // Runs every queued call; user-interface thread only, else does nothing.
  // The hook set below runs first.
  void ServePending();
  // Shows what the line reported before posting the calls about to run
  // (the window's paced state), so a call finds it shown. Empty: none.
  void SetBeforeServe(std::function<void()> hook);
  void Shutdown();
  bool IsShutDown() const;

 private:
  void OnNotified();
  std::deque<std::function<void()>> TakeAll();

  const std::thread::id uiThread_;
  int eventFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::function<void()> beforeServe_;  // user-interface thread only
  bool shutDown_ = false;
};

}  // namespace zelvan
