// A descriptor the receive thread makes readable to wake the command's
// thread from poll(): a frame became whole, or the port went away. One
// eventfd; notifications before a wait are not lost, they are drained.
#pragma once

#include <atomic>

namespace zelvan::cli {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  int Fd() const { return fd_; }  // -1 when none could be made
  // Any thread; never blocks.
  void Notify();
  // Forgets the notifications so far; reads the descriptor only when one
  // came, as a wait drains it before every look.
  void Drain();

 private:
  int fd_ = -1;
  // Set after each write: a drain that finds it clear has nothing to read,
  // or the write it missed sets it again for the next drain.
  std::atomic<bool> pending_{false};
};

}  // namespace zelvan::cli
