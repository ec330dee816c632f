#include "tools/sim/PtyPort.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace zelvan::sim {

namespace {

std::string Reason(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

bool MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

struct SpeedName {
  speed_t code;
  int baud;
};

constexpr SpeedName kSpeeds[] = {
    {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},
    {B150, 150},       {B200, 200},       {B300, 300},       {B600, 600},
    {B1200, 1200},     {B1800, 1800},     {B2400, 2400},     {B4800, 4800},
    {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
    {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

}  // namespace

int PtyPort::LineBaud() const {
  // On the master, termios calls act on the slave: this is the client's
  // setting.
  termios t{};
  if (master_ < 0 || tcgetattr(master_, &t) != 0) return 0;
  const speed_t code = cfgetospeed(&t);
  for (const SpeedName& s : kSpeeds) {
    if (s.code == code) return s.baud;
  }
  return 0;
}

PtyStatus PtyPort::Open(std::string& error) {
  Close();
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) {
    error = Reason("posix_openpt");
    return PtyStatus::kOpenFailed;
  }
  std::array<char, 256> name{};
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name.data(), name.size()) != 0) {
    error = Reason("grantpt/unlockpt/ptsname");
    Close();
    return PtyStatus::kOpenFailed;
  }
  slavePath_ = name.data();
  // Raw on both sides: a client that never sets raw mode must still see
  // 0x0D as sent, with no echo of its own requests.
  slaveHold_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveHold_ < 0 || !MakeRaw(master_) || !MakeRaw(slaveHold_)) {
    error = Reason("opening the slave in raw mode");
    Close();
    return PtyStatus::kOpenFailed;
  }
  const int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0 ||
      fcntl(master_, F_SETFD, FD_CLOEXEC) != 0) {
    error = Reason("fcntl");
    Close();
    return PtyStatus::kOpenFailed;
  }
  return PtyStatus::kOk;
}

PtyStatus PtyPort::MakeLink(const std::string& path, std::string& error) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      error = path + " exists and is not a symbolic link";
      return PtyStatus::kLinkFailed;
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      error = Reason("unlink");
      return PtyStatus::kLinkFailed;
    }
  }
  if (symlink(slavePath_.c_str(), path.c_str()) != 0) {
    error = Reason("symlink");
    return PtyStatus::kLinkFailed;
  }
  linkPath_ = path;
  return PtyStatus::kOk;
}

void PtyPort::WaitDrained(int maxMs) const {
  // Closing the master throws away whatever the client has not read yet,
  // and bytes just written take a moment to show in the slave's count, so
  // wait a little in any case and then until the count is 0.
  constexpr int kStepMs = 5;
  constexpr int kSettleMs = 50;
  for (int waited = 0; slaveHold_ >= 0 && waited < maxMs; waited += kStepMs) {
    int unread = 0;
    if (ioctl(slaveHold_, FIONREAD, &unread) != 0) return;
    if (unread == 0 && waited >= kSettleMs) return;
    usleep(kStepMs * 1000);
  }
}

void PtyPort::Close() {
  if (!linkPath_.empty()) {
    // Another unit may have taken the name over since; leave its link.
    std::array<char, 256> target{};
    const ssize_t n = readlink(linkPath_.c_str(), target.data(), target.size() - 1);
    if (n > 0 && slavePath_ == std::string(target.data(), static_cast<size_t>(n))) {
      unlink(linkPath_.c_str());
    }
    linkPath_.clear();
  }
  if (master_ >= 0) close(master_);
  if (slaveHold_ >= 0) close(slaveHold_);
  master_ = -1;
  slaveHold_ = -1;
}

}  // namespace zelvan::sim
