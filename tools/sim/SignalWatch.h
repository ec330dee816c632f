// SIGINT, SIGTERM and SIGUSR1 as readable events on a descriptor, so the
// serving loop waits for them in the same poll() as the line.
#pragma once

namespace zelvan::sim {

enum class SignalEvent { kNone, kStop, kRaiseAlarm };

class SignalWatch {
 public:
  SignalWatch() = default;
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Blocks the signals first, so one that arrives before the loop runs
  // waits on the descriptor instead of killing the process.
  bool Start();
  int Fd() const { return fd_; }
  // One pending signal, or kNone.
  SignalEvent Take();

 private:
  int fd_ = -1;
};

}  // namespace zelvan::sim
