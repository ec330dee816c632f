// SIGINT and SIGTERM as events to wait for rather than interruptions: they
// are blocked for the whole process and read from a signalfd, so a stop
// request is taken only where the program looks for it (between polling
// transactions), never in the middle of a transaction.
#pragma once

namespace zelvan::cli {

enum class WatchResult { kSignal, kWake, kError };

class SignalWatch {
 public:
  // Must be made before any thread starts: threads inherit the blocked
  // signal mask, and a signal not blocked everywhere could end the process.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool Ready() const { return signalFd_ >= 0 && wakeFd_ >= 0; }
  // Blocks until SIGINT/SIGTERM arrives or Wake() is called.
  WatchResult WaitForSignalOrWake();
  // Callable from any thread.
  void Wake();

 private:
  int signalFd_ = -1;
  int wakeFd_ = -1;
};

}  // namespace zelvan::cli
