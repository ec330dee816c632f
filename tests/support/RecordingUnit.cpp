/*
 * Plays a device on a pseudo-terminal: the constructor opens both ends and starts a thread that
 * cuts what it reads into frames, notes two characters of each and writes one fixed answer. The
 * test thread and the serving thread share the command list under a mutex, and the destructor
 * joins the thread before closing the descriptors it polls.
 */
#include "support/RecordingUnit.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace harness {

namespace {
// RTN 00, no INFO.
const std::string kAnswer = "~210160000000FDB6\r";
}  // namespace

RecordingUnit::RecordingUnit() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  path_ = ptsname(master_);
  slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return;
  termios raw{};
  tcgetattr(slave_, &raw);
  // Raw mode keeps the terminal from echoing answers back or turning their 0x0D into a newline.
  cfmakeraw(&raw);
  tcsetattr(slave_, TCSANOW, &raw);
  thread_ = std::thread([this] { Serve(); });
}

RecordingUnit::~RecordingUnit() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

std::vector<std::string> RecordingUnit::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

void RecordingUnit::Serve() {
  std::string pending;
  while (!stop_) {
    pollfd fd{master_, POLLIN, 0};
    // The 20 ms limit lets the loop notice stop_ on a silent line.
    if (::poll(&fd, 1, 20) <= 0 || (fd.revents & POLLIN) == 0) continue;
    char buffer[256];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\r')) != std::string::npos;) {
      // Starting at the last '~' before the 0x0D drops noise or a broken-off frame ahead of it.
      const size_t start = pending.rfind('~', end);
      if (start != std::string::npos) Take(pending.substr(start, end - start + 1));
      pending.erase(0, end + 1);
    }
  }
}

void RecordingUnit::Take(const std::string& frame) {
  if (frame.size() < 9) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Noted before the answer goes out, so a test that has the answer finds the command listed.
    // "~21016042..." gives "42".
    commands_.push_back(frame.substr(7, 2));
  }
  [[maybe_unused]] ssize_t written = ::write(master_, kAnswer.data(), kAnswer.size());
}

}  // namespace harness
