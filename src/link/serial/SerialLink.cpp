#include "link/serial/SerialLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "link/PortName.h"
#include "link/serial/ArbitraryRate.h"
#include "util/SteadyMs.h"

namespace zelvan {

namespace {

// A UART link still works with a few percent between the two ends' rates;
// a driver that took a rate further off than this did not take it.
constexpr int64_t kRateTolerancePercent = 3;

std::string ErrnoText(int err) {
  char buf[256];
  return strerror_r(err, buf, sizeof buf);  // the GNU form returns the text
}

OpenError ErrorOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return OpenError::kNoSuchPort;
    case EACCES:
    case EPERM:
      return OpenError::kPermissionDenied;
    case EBUSY:
      return OpenError::kBusy;
    default:
      return OpenError::kOther;
  }
}

// The termios constant of a standard rate; false for any other rate.
bool StandardSpeed(int rate, speed_t& speed) {
  static constexpr struct {
    int rate;
    speed_t speed;
  } kTable[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                {150, B150},       {200, B200},       {300, B300},       {600, B600},
                {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
                {576000, B576000}, {921600, B921600}, {1000000, B1000000}};
  for (const auto& entry : kTable) {
    if (entry.rate == rate) {
      speed = entry.speed;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string SerialLink::DevicePath(const std::string& portName) {
  return PortName::DevicePath(portName);
}

OpenResult SerialLink::OpenLine(const std::string& portName, int baudRate) {
  const ParsedPortName parsed = PortName::Parse(portName);
  if (!parsed.result.Opened()) return parsed.result;
  if (parsed.address.kind != PortKind::kSerial) {
    return {OpenError::kBadAddress, portName + ": not a serial port's name"};
  }
  const std::string& path = parsed.address.device;
  int fd = -1;
  OpenResult result = OpenExclusive(path, fd);
  if (!result.Opened()) return result;
  // Only a port that exists takes the new rate: a poll thread still
  // cycling on a closed port keeps the wait it had.
  SetRate(baudRate);
  result = ApplyPortSettings(fd, path, baudRate);
  if (!result.Opened()) {
    ::close(fd);
    return result;
  }
  return Start(fd);
}

OpenResult SerialLink::OpenExclusive(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return {ErrorOfErrno(err), path + ": " + ErrnoText(err)};
  }
  OpenResult result;
  if (!::isatty(fd)) {
    result = {OpenError::kNotATerminal, path + ": not a serial port"};
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // flock also keeps out root, whom TIOCEXCL lets through.
    const int err = errno;
    result = err == EWOULDBLOCK ? OpenResult{OpenError::kBusy, path + ": in use by another program"}
                                : OpenResult{OpenError::kOther, path + ": " + ErrnoText(err)};
  } else if (::ioctl(fd, TIOCEXCL) != 0) {
    result = {OpenError::kOther, path + ": " + ErrnoText(errno)};
  }
  if (!result.Opened()) {
    ::close(fd);
    fd = -1;
  }
  return result;
}

OpenResult SerialLink::ApplyPortSettings(int fd, const std::string& path, int baudRate) {
  if (baudRate <= 0) {
    return {OpenError::kBadRate, path + ": baud rate " + std::to_string(baudRate) + " refused"};
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    return {OpenError::kOther, path + ": " + ErrnoText(errno)};
  }
  // Raw: without it a terminal turns the end byte 0x0D into 0x0A and echoes.
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With O_NONBLOCK, VMIN=1 makes "nothing yet" EAGAIN and 0 a hang-up.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  speed_t speed = B0;
  const bool standard = StandardSpeed(baudRate, speed);
  if (standard) {
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
  }
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    const int err = errno;
    return {err == EINVAL ? OpenError::kBadRate : OpenError::kOther, path + ": " + ErrnoText(err)};
  }
  return ApplyRate(fd, path, baudRate);
}

// Checks a standard rate took, or sets any other through termios2.
OpenResult SerialLink::ApplyRate(int fd, const std::string& path, int baudRate) {
  speed_t speed = B0;
  int64_t taken = -1;
  if (StandardSpeed(baudRate, speed)) {
    termios check{};
    if (::tcgetattr(fd, &check) == 0 && ::cfgetospeed(&check) == speed) taken = baudRate;
  } else {
    taken = SetArbitraryRate(fd, baudRate);
  }
  const int64_t off = taken > baudRate ? taken - baudRate : baudRate - taken;
  if (taken <= 0 || off * 100 > static_cast<int64_t>(baudRate) * kRateTolerancePercent) {
    return {OpenError::kBadRate, path + ": baud rate " + std::to_string(baudRate) + " refused"};
  }
  return {};
}

// Another program may take the port once it is closed.
void SerialLink::BeforeClose(int fd) { ::ioctl(fd, TIOCNXCL); }

// tcdrain() with a time limit: a stuck line cannot hold the transaction (or
// a close waiting for the descriptor) past the write's own deadline.
void SerialLink::AfterWrite(int fd, int64_t deadlineMs) {
  const int rate = std::max(Rate(), 1);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
    const int64_t left = deadlineMs - SteadyMs();
    if (left <= 0) return;
    const int64_t needMs = static_cast<int64_t>(queued) * 10 * 1000 / rate;
    const int step = static_cast<int>(std::clamp<int64_t>(needMs, 1, std::min<int64_t>(left, 20)));
    pollfd wake{WakeFd(), POLLIN, 0};
    if (::poll(&wake, 1, step) > 0) return;
  }
}

}  // namespace zelvan
