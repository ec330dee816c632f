#include "link/DescriptorLink.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <system_error>

#include "util/SteadyMs.h"

namespace zelvan {

namespace {

constexpr int kChunk = 128;  // the most one read hands to the ring buffer
// The most one drain reads: ten times what the ring buffer keeps, so a line
// that never stops writing still lets the reader look at its deadline, its
// stop and the port's close between drains.
constexpr int kDrainChunks = 16;
// Gathering a frame whose length cannot be told: a UART's usual receive
// FIFO trigger level.
constexpr int kGatherChars = 8;
// The longest one gathering sleep: bounds how late a frame is seen when it
// is shorter than expected, or its characters come faster than the line's
// rate (a pseudo-terminal, a network). Long enough for a poll answer at
// 9600 baud.
constexpr std::chrono::nanoseconds kGatherMax = std::chrono::milliseconds(50);
// A reading wait sleeps through what is still to come but this many
// characters, and has the line wake it for them: a sleep reckoned to the
// very end may end a little before the last one comes and see the answer
// a character late, as a wake-up per character would cost one each.
constexpr int32_t kWatchChars = 1;
constexpr int kWriteMsPerByte = 50;
constexpr int kWriteMsConstant = 2000;

// Empties an eventfd used as a flag.
void TakeEvent(int fd) {
  uint64_t value = 0;
  [[maybe_unused]] const ssize_t n = ::read(fd, &value, sizeof value);
}

void PostEvent(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

int MakeEvent() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

// A wait's length as ppoll takes it; none left is no wait.
timespec Timespec(std::chrono::nanoseconds left) {
  const int64_t ns = std::max<int64_t>(left.count(), 0);
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

std::string ErrnoText(int err) {
  char buf[256];
  return strerror_r(err, buf, sizeof buf);  // the GNU form returns the text
}

}  // namespace

// These live as long as the link, so another thread may signal them at
// any time without meeting a closed descriptor.
DescriptorLink::DescriptorLink(RxRingBuffer& rx)
    : rx_(rx), modeFd_(MakeEvent()), interruptFd_(MakeEvent()), cancelFd_(MakeEvent()) {}

DescriptorLink::~DescriptorLink() {
  Close();
  for (int fd : {modeFd_, interruptFd_, cancelFd_}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string DescriptorLink::PortName() const {
  std::lock_guard<std::mutex> lock(nameMutex_);
  return portName_;
}

OpenResult DescriptorLink::Open(const std::string& portName, int baudRate) {
  if (open_.load()) return {OpenError::kAlreadyOpen, "the port is already open"};
  {
    std::lock_guard<std::mutex> lock(nameMutex_);
    portName_ = portName;
  }
  if (cancelFd_ >= 0) TakeEvent(cancelFd_);
  opening_.store(true);
  OpenResult result = OpenLine(portName, baudRate);
  opening_.store(false);
  return result;
}

void DescriptorLink::CancelOpen() {
  if (opening_.load() && cancelFd_ >= 0) PostEvent(cancelFd_);
}

OpenResult DescriptorLink::Start(int fd) {
  const int wake = MakeEvent();
  if (wake < 0) {
    const int err = errno;
    ::close(fd);
    return {OpenError::kOther, "eventfd: " + ErrnoText(err)};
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
  open_.store(true);
  try {
    receiveThread_ = std::thread([this] { ReceiveLoop(); });
  } catch (const std::system_error& e) {
    open_.store(false);
    std::lock_guard<std::mutex> lock(ioMutex_);
    ::close(fd_);
    ::close(wakeFd_);
    fd_ = wakeFd_ = -1;
    return {OpenError::kOther, std::string("cannot start the receive thread: ") + e.what()};
  }
  return {};
}

void DescriptorLink::Close() {
  if (!open_.exchange(false)) return;
  // Wakes the receive thread from poll() and any write waiting its turn.
  PostEvent(wakeFd_);
  if (receiveThread_.joinable()) receiveThread_.join();
  std::lock_guard<std::mutex> lock(ioMutex_);
  BeforeClose(fd_);
  ::close(fd_);
  ::close(wakeFd_);
  fd_ = wakeFd_ = -1;
}

void DescriptorLink::ReceiveLoop() {
  bool vanished = false;
  while (open_.load()) {
    // While a waiter reads the line, only a hang-up wakes this thread for
    // the port: a terminal's poll() reports one whatever is asked, a
    // socket's only when asked for POLLRDHUP (the far end's FIN).
    const short events = static_cast<short>(POLLRDHUP | (waiterReads_.load() ? 0 : POLLIN));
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
bool DescriptorLink::ReceiveBurst(short revents) {
  const bool hungUp = (revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
  std::lock_guard<std::mutex> reading(readMutex_);
  if (waiterReads_.load()) return !hungUp;
  // A hang-up is reported on every later poll; ending here is what keeps
  // a vanished device from turning this loop into a busy one.
  return DrainInput() >= 0 && !hungUp && GatherFrame();
}

void DescriptorLink::SetLostHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(lostMutex_);
  onLost_ = std::move(handler);
}

// A frame under way arrives a character or two per wake-up at low rates
// (a USB adapter hands over what came each millisecond). Waking for each
// piece is what costs: instead the thread sleeps as long as the rest takes
// on the line, as the rule it was told counts it, then reads what came.
// The frame's rule counts so that none is seen late and its answer time
// stays true; characters cannot cross the line faster, so a frame is seen
// as its last character arrives, two wake-ups after its first. When the
// rule cannot tell, a UART FIFO's worth is gathered at a time.
// Nothing the rule awaits is longer than the ring buffer: more than that
// gathered with it not met is a line that never goes quiet, and the read
// lock goes back (a waiter may be asking for it) with the gathering.
bool DescriptorLink::GatherFrame() {
  const Awaited awaited = gatherTo_.load();
  if (awaited == nullptr) return true;
  for (int gathered = 0; gathered <= RxRingBuffer::kStorage && !waiterReads_.load();) {
    const std::chrono::nanoseconds gather = GatherTime(awaited);
    if (gather <= gather.zero()) return true;
    // Only the wake descriptor: closing the port still ends the gathering at once.
    pollfd wake{wakeFd_, POLLIN, 0};
    const timespec timeout = Timespec(gather);
    if (::ppoll(&wake, 1, &timeout, nullptr) != 0) return true;
    const int got = DrainInput();
    if (got < 0) return false;
    if (got == 0) return true;  // the line went quiet: back to waiting for it
    gathered += got;
  }
  return true;
}

// Zero when nothing is held (nothing to gather) or `awaited` is met.
std::chrono::nanoseconds DescriptorLink::GatherTime(Awaited awaited) const {
  if (rx_.Count() == 0) return {};
  const int32_t left = rx_.StillToCome(awaited);
  if (left == 0) return {};
  return CharsTime(left > 0 ? left : kGatherChars);
}

// To the nanosecond: a sleep rounded up to whole milliseconds sees the
// frame up to a millisecond after its end, a few per cent of a fast cycle.
std::chrono::nanoseconds DescriptorLink::CharsTime(int64_t chars) const {
  const int64_t rate = std::max(rate_.load(), 1);
  const std::chrono::nanoseconds time(chars * 10 * 1'000'000'000 / rate);
  return std::min(time, kGatherMax);
}

// Reported by the receive thread as if it had read the end itself, so the
// line is lost once, whoever read last.
void DescriptorLink::WaiterSawEnd() {
  waiterSawEnd_.store(true);
  if (modeFd_ >= 0) PostEvent(modeFd_);
}

void DescriptorLink::ReadWhileWaiting(bool on) {
  if (waiterReads_.exchange(on) != on && modeFd_ >= 0) PostEvent(modeFd_);
}

void DescriptorLink::Interrupt() {
  rx_.Interrupt();
  if (interruptFd_ >= 0) PostEvent(interruptFd_);
}

void DescriptorLink::TakeArrived() {
  if (!waiterReads_.load() || !open_.load()) return;
  std::lock_guard<std::mutex> reading(readMutex_);
  if (DrainInput() < 0) WaiterSawEnd();
  taken_ = true;
}

bool DescriptorLink::WaitFor(Awaited awaited, RxRingBuffer::Deadline deadline, int cancelFd) {
  if (!waiterReads_.load() || !open_.load()) return Link::WaitFor(awaited, deadline, cancelFd);
  std::lock_guard<std::mutex> reading(readMutex_);
  return ReadUntilMet(awaited, deadline, cancelFd);
}

bool DescriptorLink::WaitForBytes(RxRingBuffer::Deadline deadline, int cancelFd) {
  if (!waiterReads_.load() || !open_.load()) return Link::WaitForBytes(deadline, cancelFd);
  std::lock_guard<std::mutex> reading(readMutex_);
  return ReadUntilBytes(deadline, cancelFd);
}

// The line itself wakes the wait: what comes is only to be dropped, so
// the first characters are enough.
bool DescriptorLink::ReadUntilBytes(RxRingBuffer::Deadline deadline, int cancelFd) {
  using Clock = std::chrono::steady_clock;
  taken_ = false;
  for (;;) {
    const int got = DrainInput();
    if (got < 0) {
      WaiterSawEnd();
      return rx_.Count() > 0;
    }
    if (rx_.Count() > 0) return true;
    if (Clock::now() >= deadline) return false;
    const Woke woke = Doze(deadline, true, cancelFd);
    if (woke == Woke::kCancel) return rx_.Count() > 0;
    if (woke == Woke::kGone) {
      DrainInput();  // what came before the end still counts
      WaiterSawEnd();
      return rx_.Count() > 0;
    }
  }
}

// The gathering of GatherFrame, on the waiting thread, to the nanosecond
// and short of the last character (kWatchChars). Before anything has come
// on a line known to keep to its rate, the first sleep is what `awaited`
// needs of nothing (for an answer, the shortest frame: none can end
// sooner after its request, and waking for its first character would cost
// a wake-up more). Otherwise the line itself wakes the wait when
// something comes.
bool DescriptorLink::ReadUntilMet(Awaited awaited, RxRingBuffer::Deadline deadline, int cancelFd) {
  using Clock = std::chrono::steady_clock;
  // Just after TakeArrived and a request, only the request's answer can be
  // coming, and it cannot have come yet: a read would only say EAGAIN.
  int got = taken_ ? 0 : DrainInput();
  taken_ = false;
  for (bool first = true;; first = false) {
    if (got < 0) {
      WaiterSawEnd();
      return rx_.StillToCome(awaited) == 0;
    }
    const int32_t toGo = rx_.StillToCome(awaited);
    if (toGo == 0) return true;
    const Clock::time_point from = Clock::now();
    if (from >= deadline) return false;
    std::chrono::nanoseconds sleep{};  // zero: nothing is known to be coming soon
    if (rx_.Count() > 0 || (first && paced_ && toGo > 0)) {
      sleep = CharsTime(toGo > 0 ? std::max(toGo - kWatchChars, 0) : kGatherChars);
    }
    // The line wakes the wait for the last characters, or when it went quiet.
    const bool watch = sleep == sleep.zero() || (!first && got == 0);
    const int32_t held = rx_.Count();
    const Woke woke = Doze(watch ? deadline : std::min(deadline, from + sleep), watch, cancelFd);
    if (woke == Woke::kCancel) return rx_.StillToCome(awaited) == 0;
    got = DrainInput();
    if (woke == Woke::kGone) got = -1;
    if (got > 0) LearnPace(awaited, watch, held, got, Clock::now() - from);
  }
}

// A line's first characters woken for: what is awaited not yet met, they
// came at the line's rate. Characters that came faster than the rate
// during a sleep: the line outruns it, and waking for them is both
// cheaper and exact.
void DescriptorLink::LearnPace(Awaited awaited, bool watched, int32_t heldBefore, int got,
                               std::chrono::nanoseconds slept) {
  if (watched) {
    if (heldBefore == 0) paced_ = rx_.StillToCome(awaited) != 0;
    return;
  }
  const int64_t rate = std::max(rate_.load(), 1);
  const int64_t sleptUs = std::chrono::duration_cast<std::chrono::microseconds>(slept).count();
  const int64_t fit = (sleptUs + 1000) * rate / 10'000'000 + 1;  // a millisecond's slack, as before
  if (got > fit) paced_ = false;
}

// Sleeps until `until`, ended early by Interrupt() or `cancelFd`; when
// `watchLine`, also by what the port brings or a hang-up. A timed sleep
// leaves the port out: looking at a terminal costs more than the sleep,
// and the read that follows finds a hang-up.
DescriptorLink::Woke DescriptorLink::Doze(std::chrono::steady_clock::time_point until, bool watchLine,
                                          int cancelFd) {
  pollfd fds[3] = {{interruptFd_, POLLIN, 0}, {cancelFd, POLLIN, 0}, {fd_, POLLIN, 0}};
  const timespec timeout = Timespec(until - std::chrono::steady_clock::now());
  const int ready = ::ppoll(fds, watchLine ? 3 : 2, &timeout, nullptr);
  if (ready <= 0) return Woke::kTime;  // EINTR included: the caller looks again
  if (fds[0].revents != 0 || fds[1].revents != 0) return Woke::kCancel;
  if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Woke::kGone;
  return Woke::kLine;
}

int DescriptorLink::DrainInput() {
  uint8_t chunk[kChunk];
  int total = 0;
  for (int reads = 0; reads < kDrainChunks;) {
    size_t room = sizeof chunk;
    if (keepEvery_.load() && waiterReads_.load()) {  // the rest waits in the line's own buffer
      const int32_t free = rx_.Capacity() - rx_.Count();
      if (free <= 0) break;
      room = std::min(room, static_cast<size_t>(free));
    }
    const ssize_t n = ::read(fd_, chunk, room);
    if (n > 0) {
      const int32_t data = Decode(chunk, static_cast<int32_t>(n));
      if (data > 0) rx_.Write(chunk, data, SteadyMs());
      total += data;
      ++reads;
      // A terminal hands over all it holds: after a short read another
      // would only say EAGAIN. What comes meanwhile wakes the next poll.
      if (static_cast<size_t>(n) < room) break;
      continue;
    }
    if (n == 0) return -1;  // a socket closed by the far end
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;  // EIO, a reset: the far end is gone
    break;
  }
  return total;
}

int DescriptorLink::Write(const uint8_t* bytes, int n) {
  if (bytes == nullptr || n <= 0 || !open_.load() || receiverEnded_.load()) return 0;
  std::lock_guard<std::mutex> lock(ioMutex_);
  if (!open_.load() || fd_ < 0) return 0;
  const int64_t deadline = SteadyMs() + static_cast<int64_t>(kWriteMsPerByte) * n + kWriteMsConstant;
  const int written = WriteData(bytes, n, deadline);
  if (written == n) AfterWrite(fd_, deadline);
  return written;
}

bool DescriptorLink::SendControl(const uint8_t* bytes, int n) {
  std::lock_guard<std::mutex> lock(ioMutex_);
  if (fd_ < 0) return false;
  return WriteAll(bytes, n, SteadyMs() + kWriteMsConstant) == n;
}

int DescriptorLink::WriteData(const uint8_t* bytes, int n, int64_t deadlineMs) {
  return WriteAll(bytes, n, deadlineMs);
}

ssize_t DescriptorLink::SendSome(int fd, const uint8_t* bytes, size_t n) { return ::write(fd, bytes, n); }

int DescriptorLink::WriteAll(const uint8_t* bytes, int n, int64_t deadlineMs) {
  int written = 0;
  while (written < n) {
    const ssize_t done = SendSome(fd_, bytes + written, static_cast<size_t>(n - written));
    if (done > 0) {
      written += static_cast<int>(done);
    } else if (done < 0 && errno == EINTR) {
      continue;
    } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitWritable(deadlineMs)) return written;
    } else {
      return written;
    }
  }
  return written;
}

// Waits for room in the output queue; false on time-out, close or error.
bool DescriptorLink::WaitWritable(int64_t deadlineMs) {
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

}  // namespace zelvan
