#include "SignalWatch.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace zelvan::cli {

SignalWatch::SignalWatch() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  signalFd_ = signalfd(-1, &set, SFD_CLOEXEC);
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
}

SignalWatch::~SignalWatch() {
  if (signalFd_ >= 0) close(signalFd_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

WatchResult SignalWatch::WaitForSignalOrWake() {
  if (!Ready()) return WatchResult::kError;
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  while (true) {
    const int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return WatchResult::kError;
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      (void)!read(signalFd_, &info, sizeof info);
      return WatchResult::kSignal;
    }
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      (void)!read(wakeFd_, &count, sizeof count);
      return WatchResult::kWake;
    }
    return WatchResult::kError;  // POLLERR/POLLNVAL: looping would spin
  }
}

void SignalWatch::Wake() {
  const uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
}

}  // namespace zelvan::cli
