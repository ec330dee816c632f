#include "WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace zelvan::cli {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
  if (fd_ >= 0) close(fd_);
}

void WakeEvent::Notify() {
  const uint64_t one = 1;
  // Fails only when the counter is full, and then the descriptor is readable anyway.
  if (fd_ >= 0) {
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
    pending_.store(true);
  }
}

void WakeEvent::Drain() {
  uint64_t count = 0;
  if (fd_ >= 0 && pending_.exchange(false)) {
    [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
  }
}

}  // namespace zelvan::cli
