#include "link/serial/SerialLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <system_error>

#include "link/serial/ArbitraryRate.h"
#include "util/SteadyMs.h"

namespace zelvan {

namespace {

constexpr int kChunk = 128;  // the most one read hands to the ring buffer
// Gathering a frame whose length cannot be told: a UART's usual receive
// FIFO trigger level.
constexpr int kGatherChars = 8;
// The longest one gathering sleep: bounds how late a frame is seen when it
// is shorter than expected, or its characters come faster than the line's
// rate (a pseudo-terminal). Long enough for a poll answer at 9600 baud.
constexpr int kGatherMaxMs = 50;
constexpr int kWriteMsPerByte = 50;
constexpr int kWriteMsConstant = 2000;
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

bool IsComName(const std::string& name) {
  if (name.size() < 4 || name.size() > 5) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return false;
  }
  if (name[3] == '0') return false;
  return std::all_of(name.begin() + 3, name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Empties an eventfd used as a flag.
void TakeEvent(int fd) {
  uint64_t value = 0;
  [[maybe_unused]] const ssize_t n = ::read(fd, &value, sizeof value);
}

void PostEvent(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

}  // namespace

// Both live as long as the link, so another thread may signal them at any
// time without meeting a closed descriptor.
SerialLink::SerialLink(RxRingBuffer& rx)
    : rx_(rx),
      modeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      interruptFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SerialLink::~SerialLink() {
  Close();
  if (modeFd_ >= 0) ::close(modeFd_);
  if (interruptFd_ >= 0) ::close(interruptFd_);
}

std::string SerialLink::DevicePath(const std::string& portName) {
  if (portName.find('/') != std::string::npos) return portName;
  if (IsComName(portName)) return "/dev/ttyS" + std::to_string(std::stoi(portName.substr(3)) - 1);
  return "/dev/" + portName;
}

std::string SerialLink::PortName() const {
  std::lock_guard<std::mutex> lock(nameMutex_);
  return portName_;
}

void SerialLink::Fail(OpenError error, const std::string& reason) {
  opened_ = OpenResult{error, reason};
}

OpenResult SerialLink::Open(const std::string& portName, int baudRate) {
  opened_ = OpenResult{};
  OpenDevice(portName, baudRate);
  return opened_;
}

bool SerialLink::OpenDevice(const std::string& portName, int baudRate) {
  if (portOpen_.load()) {
    Fail(OpenError::kAlreadyOpen, "the port is already open");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(nameMutex_);
    portName_ = portName;
  }
  if (portName.empty()) {
    Fail(OpenError::kNoSuchPort, "no port name given");
    return false;
  }
  const std::string path = DevicePath(portName);
  const int fd = OpenExclusive(path);
  if (fd < 0) return false;
  // Only a port that exists takes the new rate: a poll thread still
  // cycling on a closed port keeps the wait it had.
  baudRate_.store(baudRate);
  if (!ApplyPortSettings(fd, path, baudRate)) {
    ::close(fd);
    return false;
  }
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    Fail(OpenError::kOther, path + ": " + ErrnoText(errno));
    ::close(fd);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(ioMutex_);
    fd_ = fd;
    wakeFd_ = wake;
  }
  receiverEnded_.store(false);
  waiterSawEnd_.store(false);
  paced_ = false;  // another port, maybe another kind of line
  if (interruptFd_ >= 0) TakeEvent(interruptFd_);
  // Set before the thread first runs, so its first pass finds the port open.
  portOpen_.store(true);
  try {
    receiveThread_ = std::thread([this] { ReceiveLoop(); });
  } catch (const std::system_error& e) {
    portOpen_.store(false);
    std::lock_guard<std::mutex> lock(ioMutex_);
    ::close(fd_);
    ::close(wakeFd_);
    fd_ = wakeFd_ = -1;
    Fail(OpenError::kOther, std::string("cannot start the receive thread: ") + e.what());
    return false;
  }
  Fail(OpenError::kNone, "");
  return true;
}

int SerialLink::OpenExclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    Fail(ErrorOfErrno(err), path + ": " + ErrnoText(err));
    return -1;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    Fail(OpenError::kNotATerminal, path + ": not a serial port");
    return -1;
  }
  // flock also keeps out root, whom TIOCEXCL lets through.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      Fail(OpenError::kBusy, path + ": in use by another program");
    } else {
      Fail(OpenError::kOther, path + ": " + ErrnoText(err));
    }
    return -1;
  }
  if (::ioctl(fd, TIOCEXCL) != 0) {
    const int err = errno;
    ::close(fd);
    Fail(OpenError::kOther, path + ": " + ErrnoText(err));
    return -1;
  }
  return fd;
}

bool SerialLink::ApplyPortSettings(int fd, const std::string& path, int baudRate) {
  if (baudRate <= 0) {
    Fail(OpenError::kBadRate, path + ": baud rate " + std::to_string(baudRate) + " refused");
    return false;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    Fail(OpenError::kOther, path + ": " + ErrnoText(errno));
    return false;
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
    Fail(err == EINVAL ? OpenError::kBadRate : OpenError::kOther, path + ": " + ErrnoText(err));
    return false;
  }
  return ApplyRate(fd, path, baudRate);
}

// Checks a standard rate took, or sets any other through termios2.
bool SerialLink::ApplyRate(int fd, const std::string& path, int baudRate) {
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
    Fail(OpenError::kBadRate, path + ": baud rate " + std::to_string(baudRate) + " refused");
    return false;
  }
  return true;
}

void SerialLink::Close() {
  if (!portOpen_.exchange(false)) return;
  // Wakes the receive thread from poll() and any write waiting its turn.
  PostEvent(wakeFd_);
  if (receiveThread_.joinable()) receiveThread_.join();
  std::lock_guard<std::mutex> lock(ioMutex_);
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  ::close(wakeFd_);
  fd_ = wakeFd_ = -1;
}

void SerialLink::ReceiveLoop() {
  bool vanished = false;
  while (portOpen_.load()) {
    // While a waiter reads the line, only a hang-up (which poll() reports
    // whatever is asked) wakes this thread for the port.
    const short events = waiterReads_.load() ? 0 : POLLIN;
    pollfd fds[3] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}, {modeFd_, POLLIN, 0}};
    const int ready = ::poll(fds, 3, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      vanished = true;
      break;
    }
    if (fds[1].revents != 0) break;
    if (fds[2].revents != 0) TakeEvent(modeFd_);
    if (waiterSawEnd_.load()) {
      vanished = true;
      break;
    }
    if (fds[0].revents != 0 && !ReceiveBurst(fds[0].revents)) {
      vanished = true;
      break;
    }
  }
  if (!vanished) return;
  receiverEnded_.store(true);
  std::function<void()> lost;
  {
    std::lock_guard<std::mutex> lock(lostMutex_);
    lost = onLost_;
  }
  if (lost) lost();
}

// What the port brought, read unless a waiter reads it.
bool SerialLink::ReceiveBurst(short revents) {
  const bool hungUp = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  std::lock_guard<std::mutex> reading(readMutex_);
  if (waiterReads_.load()) return !hungUp;
  // A hang-up is reported on every later poll; ending here is what keeps
  // a vanished device from turning this loop into a busy one.
  return DrainInput() >= 0 && !hungUp && GatherFrame();
}

void SerialLink::SetLostHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(lostMutex_);
  onLost_ = std::move(handler);
}

// A frame under way arrives a character or two per wake-up at low rates
// (a USB adapter hands over what came each millisecond). Waking for each
// piece is what costs: instead the thread sleeps as long as the rest of the
// frame takes on the line, then reads what came. Before the header is in,
// that is the rest of the shortest frame (no valid frame ends sooner, so
// none is seen late and its answer time stays true); after it, the rest
// its length field announces. Characters cannot cross the line faster, so
// a frame is seen as its last character arrives, two wake-ups after its
// first; a frame whose length cannot be told gathers a UART FIFO's worth
// at a time.
bool SerialLink::GatherFrame() {
  for (;;) {
    const int gatherMs = GatherMs();
    if (gatherMs <= 0) return true;
    // Only the wake descriptor: closing the port still ends the gathering at once.
    pollfd wake{wakeFd_, POLLIN, 0};
    if (::poll(&wake, 1, gatherMs) != 0) return true;
    const int got = DrainInput();
    if (got < 0) return false;
    if (got == 0) return true;  // the line went quiet: back to waiting for it
  }
}

int SerialLink::GatherMs() const {
  const int32_t left = rx_.CharsToFrameEnd();
  if (left == 0) return 0;
  return CharsMs(left > 0 ? left : kGatherChars);
}

// Rounded up to whole milliseconds: waking early costs another wake-up.
int SerialLink::CharsMs(int64_t chars) const {
  const int64_t rate = std::max(baudRate_.load(), 1);
  const int64_t ms = (chars * 10 * 1000 + rate - 1) / rate;
  return static_cast<int>(std::min<int64_t>(ms, kGatherMaxMs));
}

// Reported by the receive thread as if it had read the end itself, so the
// line is lost once, whoever read last.
void SerialLink::WaiterSawEnd() {
  waiterSawEnd_.store(true);
  if (modeFd_ >= 0) PostEvent(modeFd_);
}

void SerialLink::ReadWhileWaiting(bool on) {
  if (waiterReads_.exchange(on) != on && modeFd_ >= 0) PostEvent(modeFd_);
}

void SerialLink::Interrupt() {
  rx_.Interrupt();
  if (interruptFd_ >= 0) PostEvent(interruptFd_);
}

void SerialLink::TakeArrived() {
  if (!waiterReads_.load() || !portOpen_.load()) return;
  std::lock_guard<std::mutex> reading(readMutex_);
  if (DrainInput() < 0) WaiterSawEnd();
  taken_ = true;
}

bool SerialLink::WaitForFrame(RxRingBuffer::Deadline deadline, int cancelFd) {
  if (!waiterReads_.load() || !portOpen_.load()) return Link::WaitForFrame(deadline, cancelFd);
  std::lock_guard<std::mutex> reading(readMutex_);
  return ReadUntilFrame(deadline, cancelFd);
}

bool SerialLink::WaitForBytes(RxRingBuffer::Deadline deadline, int cancelFd) {
  if (!waiterReads_.load() || !portOpen_.load()) return Link::WaitForBytes(deadline, cancelFd);
  std::lock_guard<std::mutex> reading(readMutex_);
  return ReadUntilBytes(deadline, cancelFd);
}

// The line itself wakes the wait: what comes is only to be dropped, so
// the first characters are enough.
bool SerialLink::ReadUntilBytes(RxRingBuffer::Deadline deadline, int cancelFd) {
  using Clock = std::chrono::steady_clock;
  taken_ = false;
  for (;;) {
    const int got = DrainInput();
    if (got < 0) {
      WaiterSawEnd();
      return rx_.Count() > 0;
    }
    if (rx_.Count() > 0) return true;
    const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const Woke woke = Doze(left, true, cancelFd);
    if (woke == Woke::kCancel) return rx_.Count() > 0;
    if (woke == Woke::kGone) {
      DrainInput();  // what came before the end still counts
      WaiterSawEnd();
      return rx_.Count() > 0;
    }
  }
}

// The gathering of GatherFrame, on the waiting thread. Before anything has
// come on a line known to keep to its rate, the first sleep is the
// shortest frame's time: no answer can end sooner after its request, and
// waking for its first character would cost a wake-up more. Otherwise the
// line itself wakes the wait when something comes.
bool SerialLink::ReadUntilFrame(RxRingBuffer::Deadline deadline, int cancelFd) {
  using Clock = std::chrono::steady_clock;
  // Just after TakeArrived and a request, only the request's answer can be
  // coming, and it cannot have come yet: a read would only say EAGAIN.
  int got = taken_ ? 0 : DrainInput();
  taken_ = false;
  for (bool first = true;; first = false) {
    if (got < 0) {
      WaiterSawEnd();
      return rx_.HoldsFrame();
    }
    if (rx_.HoldsFrame()) return true;
    const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    int ms = GatherMs();  // 0: nothing held
    if (ms == 0) ms = first && paced_ ? CharsMs(RxRingBuffer::kShortestFrame) : -1;
    if (!first && got == 0) ms = -1;  // the line went quiet: wait for it
    const int32_t held = rx_.Count();
    const Clock::time_point from = Clock::now();
    const Woke woke = Doze(ms < 0 ? left : std::min<int64_t>(ms, left), ms < 0, cancelFd);
    if (woke == Woke::kCancel) return rx_.HoldsFrame();
    got = DrainInput();
    if (woke == Woke::kGone) got = -1;
    const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from);
    if (got > 0) LearnPace(ms < 0, held, got, slept.count());
  }
}

// A line's first characters woken for: a frame not yet whole came at the
// line's rate. Characters that came faster than the rate during a sleep:
// the line outruns it, and waking for them is both cheaper and exact.
void SerialLink::LearnPace(bool watched, int32_t heldBefore, int got, int64_t sleptMs) {
  if (watched) {
    if (heldBefore == 0) paced_ = !rx_.HoldsFrame();
    return;
  }
  const int64_t rate = std::max(baudRate_.load(), 1);
  const int64_t fit = (sleptMs + 1) * rate / 10000 + 1;
  if (got > fit) paced_ = false;
}

// Sleeps `ms`, ended early by Interrupt() or `cancelFd`; when `watchLine`,
// also by what the port brings or a hang-up. A timed sleep leaves the port
// out: looking at a terminal costs more than the sleep, and the read that
// follows finds a hang-up.
SerialLink::Woke SerialLink::Doze(int64_t ms, bool watchLine, int cancelFd) {
  pollfd fds[3] = {{interruptFd_, POLLIN, 0}, {cancelFd, POLLIN, 0}, {fd_, POLLIN, 0}};
  const int timeout = static_cast<int>(std::min<int64_t>(ms, std::numeric_limits<int>::max()));
  const int ready = ::poll(fds, watchLine ? 3 : 2, timeout);
  if (ready <= 0) return Woke::kTime;  // EINTR included: the caller looks again
  if (fds[0].revents != 0 || fds[1].revents != 0) return Woke::kCancel;
  if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Woke::kGone;
  return Woke::kLine;
}

int SerialLink::DrainInput() {
  uint8_t chunk[kChunk];
  int total = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      rx_.Write(chunk, static_cast<int32_t>(n), SteadyMs());
      total += static_cast<int>(n);
      // A terminal hands over all it holds: after a short read another
      // would only say EAGAIN. What comes meanwhile wakes the next poll.
      if (n < kChunk) break;
      continue;
    }
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;  // EIO: the far end is gone
    break;
  }
  return total;
}

int SerialLink::WritePort(const uint8_t* bytes, int n) {
  if (bytes == nullptr || n <= 0 || !portOpen_.load() || receiverEnded_.load()) return 0;
  std::lock_guard<std::mutex> lock(ioMutex_);
  if (!portOpen_.load() || fd_ < 0) return 0;
  const int64_t deadline = SteadyMs() + static_cast<int64_t>(kWriteMsPerByte) * n + kWriteMsConstant;
  int written = 0;
  while (written < n) {
    const ssize_t done = ::write(fd_, bytes + written, static_cast<size_t>(n - written));
    if (done > 0) {
      written += static_cast<int>(done);
    } else if (done < 0 && errno == EINTR) {
      continue;
    } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitWritable(deadline)) return written;
    } else {
      return written;
    }
  }
  WaitDrained(deadline);
  return written;
}

// Waits for room in the output queue; false on time-out, close or error.
bool SerialLink::WaitWritable(int64_t deadlineMs) {
  for (;;) {
    const int64_t left = deadlineMs - SteadyMs();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[1].revents != 0) return false;
    return (fds[0].revents & POLLOUT) != 0;
  }
}

// tcdrain() with a time limit: a stuck line cannot hold the transaction (or
// a close waiting for the descriptor) past the write's own deadline.
void SerialLink::WaitDrained(int64_t deadlineMs) {
  const int rate = std::max(baudRate_.load(), 1);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
    const int64_t left = deadlineMs - SteadyMs();
    if (left <= 0) return;
    const int64_t needMs = static_cast<int64_t>(queued) * 10 * 1000 / rate;
    const int step = static_cast<int>(std::clamp<int64_t>(needMs, 1, std::min<int64_t>(left, 20)));
    pollfd wake{wakeFd_, POLLIN, 0};
    if (::poll(&wake, 1, step) > 0) return;
  }
}

}  // namespace zelvan
