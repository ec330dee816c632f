// A descriptor the receive thread makes readable to wake the command's
// thread from poll(): a frame became whole, or the port went away. One
// eventfd; notifications before a wait are not lost, they are drained.
#pragma once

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
  // Forgets the notifications so far.
  void Drain();

 private:
  int fd_ = -1;
};

}  // namespace zelvan::cli
