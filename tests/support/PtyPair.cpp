/*
 * Holds the master side of a pseudo-terminal, so a test can act as the device while the code under
 * test opens the other side by its path. The constructor opens the pair, the write and read
 * methods move bytes through the master, and CloseMaster ends it. A master_ of -1 means closed,
 * and the methods check it before touching the descriptor.
 */
#include "support/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace zelvan::test {

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return;
  // The other side cannot be opened until access is granted and the lock released. If a step fails
  // path_ stays empty.
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) == 0) path_ = name;
}

PtyPair::~PtyPair() { CloseMaster(); }

void PtyPair::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  // Clearing it keeps the destructor from closing the same number twice.
  master_ = -1;
}

void PtyPair::Write(const std::string& bytes) {
  size_t done = 0;
  while (master_ >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The timeout applies to each wait for room and not to the whole: three partial writes at 100 ms
// may wait up to 300 ms.
bool PtyPair::WriteWithin(const std::string& bytes, int timeoutMs) {
  size_t done = 0;
  while (master_ >= 0 && done < bytes.size()) {
    pollfd p{master_, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLOUT) == 0) return false;
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return done == bytes.size();
}

// Here one deadline covers all n bytes, and what arrived by then is returned, perhaps fewer.
// Reading byte by byte leaves anything after the n-th for the next call.
std::string PtyPair::Read(size_t n, int timeoutMs) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (master_ >= 0 && got.size() < n) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0 || (p.revents & POLLIN) == 0) break;
    char c;
    if (::read(master_, &c, 1) != 1) break;
    got.push_back(c);
  }
  return got;
}

// Returns the frame with its closing '\r'. The timeout restarts for each byte, and a silence
// longer than that returns the part received so far.
std::string PtyPair::ReadFrame(int timeoutMs) {
  std::string got;
  while (got.empty() || got.back() != '\r') {
    const std::string c = Read(1, timeoutMs);
    if (c.empty()) break;
    got += c;
  }
  return got;
}

std::string PtyPair::ReadAvailable() {
  std::string got;
  for (;;) {
    // A zero timeout never waits, so this drains what is there in pieces of at most 256 bytes and
    // returns.
    pollfd p{master_, POLLIN, 0};
    if (master_ < 0 || ::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return got;
    char buf[256];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace zelvan::test
