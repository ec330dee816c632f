#include "PlanStop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace zelvan::cli {

PlanStop::~PlanStop() {
  quit_.Notify();
  if (thread_.joinable()) thread_.join();
}

bool PlanStop::Start() {
  try {  // std::thread reports a refused thread only by throwing
    thread_ = std::thread([this] { Watch(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// The signals are read from the signal descriptor directly: SignalWatch
// keeps only the first, and the second one matters here.
void PlanStop::Watch() {
  for (int taken = 0; taken < 2;) {
    pollfd p[2] = {{signals_.Fd(), POLLIN, 0}, {quit_.Fd(), POLLIN, 0}};
    if (poll(p, 2, -1) <= 0) continue;
    if ((p[1].revents & POLLIN) != 0) return;
    if ((p[0].revents & (POLLERR | POLLNVAL)) != 0) return;  // no signal can come any more
    signalfd_siginfo info{};
    if (read(signals_.Fd(), &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    if (++taken == 1) {
      first_.store(static_cast<int>(info.ssi_signo));
      std::fputs("zelvan-cli: stopping after the steps under way; a second signal stops at once\n",
                 stderr);
      soft_.request_stop();
      softEvent_.Notify();
    } else {
      hard_.request_stop();
    }
  }
}

}  // namespace zelvan::cli
