// Carries calls from worker threads over to the user-interface thread and
// makes the caller wait until they have run, so a poll-thread transaction
// sees its display updates done in order, as a blocked window message would.
// The user-interface thread is woken through an eventfd watched by a socket
// notifier: Qt's own cross-thread event posting takes locks that
// ThreadSanitizer cannot see, and we want its reports to stay meaningful.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

  // Told after every queued call, so a user-interface thread blocked
  // outside the event loop (on the transaction gate) comes to serve it.
  void SetWakeHook(std::function<void()> hook);

  bool OnUiThread() const;
  // Runs `call` on the user-interface thread and returns once it has run
  // (at once when already there). After Shutdown() calls from other threads
  // are dropped, so no worker can hang on a window that is gone.
  void Run(const std::function<void()>& call);
  // Runs every queued call; user-interface thread only, else does nothing.
  void ServePending();
  void Shutdown();
  bool IsShutDown() const;

 private:
  struct Pending {
    std::function<void()> call;
    bool done = false;
  };

  void OnNotified();
  std::shared_ptr<Pending> TakeNext();

  const std::thread::id uiThread_;
  int eventFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> wakeHook_;
  mutable std::mutex mutex_;
  std::condition_variable served_;
  std::deque<std::shared_ptr<Pending>> queue_;
  bool shutDown_ = false;
};

}  // namespace zelvan
