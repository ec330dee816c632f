#include "SignalWatch.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace zelvan::cli {

SignalWatch::SignalWatch() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // A closed terminal or ssh session ends the run as systemctl stop does.
  sigaddset(&set, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  // A reader that went away (`| head`) is a failed write, reported with
  // exit status 4, not a silent death.
  signal(SIGPIPE, SIG_IGN);
  fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

SignalWatch::~SignalWatch() {
  if (fd_ >= 0) close(fd_);
}

int SignalWatch::WaitFor(int ms, int wakeFd) {
  if (taken_ != 0 || fd_ < 0) return taken_;
  pollfd p[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};  // poll() skips a negative fd
  // EINTR cannot come from the blocked signals; a short wait is harmless.
  const int n = poll(p, 2, ms < 0 ? 0 : ms);
  if (n <= 0) return 0;
  if ((p[0].revents & POLLIN) == 0) {
    if ((p[1].revents & POLLIN) != 0) return 0;
    poll(nullptr, 0, ms < 0 ? 0 : ms);  // POLLERR: still wait, a caller's loop must not spin
    return 0;
  }
  signalfd_siginfo info{};
  if (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    taken_ = static_cast<int>(info.ssi_signo);
  }
  return taken_;
}

}  // namespace zelvan::cli
