// A descriptor the receive thread makes readable to wake the command's
// thread from poll() when the port goes away. Once notified it stays
// readable: a port lost stays lost for the rest of the run.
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

 private:
  int fd_ = -1;
};

}  // namespace zelvan::cli
