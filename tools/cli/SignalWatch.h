// SIGINT, SIGTERM and SIGHUP as events to look for rather than interruptions: they
// are blocked for the whole process and read from a signalfd, so a stop
// request is taken where the program looks for it: in a transaction's wait
// (which it ends at once) and before each transaction.
#pragma once

namespace zelvan::cli {

class SignalWatch {
 public:
  // Must be made before any thread starts: threads inherit the blocked
  // signal mask, and a signal not blocked everywhere could end the process.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool Ready() const { return fd_ >= 0; }
  // Waits at most `ms` (0: only looks) for SIGINT, SIGTERM or SIGHUP, or until
  // `wakeFd` (when not -1) is readable. Returns the first signal taken,
  // now or before; 0 while none has come.
  int WaitFor(int ms, int wakeFd = -1);
  // Readable while a signal waits to be taken, for a wait that also
  // watches other things; -1 when not Ready().
  int Fd() const { return fd_; }
  int Taken() const { return taken_; }

 private:
  int fd_ = -1;
  int taken_ = 0;
};

}  // namespace zelvan::cli
