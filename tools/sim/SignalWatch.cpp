#include "tools/sim/SignalWatch.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <initializer_list>

namespace zelvan::sim {

SignalWatch::~SignalWatch() {
  if (fd_ >= 0) close(fd_);
}

bool SignalWatch::Start() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGUSR1}) {
    // A shell starts background jobs with SIGINT ignored; an ignored
    // signal never reaches the descriptor.
    signal(sig, SIG_DFL);
    sigaddset(&set, sig);
  }
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  // A closed stderr must not kill the unit in the middle of a trace line.
  signal(SIGPIPE, SIG_IGN);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  return fd_ >= 0;
}

SignalEvent SignalWatch::Take() {
  signalfd_siginfo info{};
  if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return SignalEvent::kNone;
  return info.ssi_signo == SIGUSR1 ? SignalEvent::kRaiseAlarm : SignalEvent::kStop;
}

}  // namespace zelvan::sim
