/*
 * Starts the simulator, takes its port path from the first line on its stdout, and later signals,
 * awaits or stops it. Spawn stores the pid and descriptors, and ReadPortLine then fills portPath_
 * before the constructor returns. A pid_ of -1 means no child is left to reap; WaitExit and Stop
 * both set it, so the destructor's Stop does nothing after either.
 */
#include "support/SimProcess.h"

#include "support/ChildSpawn.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <cerrno>
#include <unistd.h>

#include <chrono>
#include <thread>

#ifndef ZELVAN_SIM_PATH
#error "ZELVAN_SIM_PATH must name the zelvan-sim binary"
#endif


namespace zelvan::e2e {
namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr int kTermGraceMs = 3000;

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> args) {
  if (Spawn(ZELVAN_SIM_PATH, args)) {
    ReadPortLine(kStartTimeoutMs);
  }
}

SimProcess::~SimProcess() {
  Stop();
  if (stdoutFd_ >= 0) close(stdoutFd_);
  if (stderrFd_ >= 0) close(stderrFd_);
}

bool SimProcess::Spawn(const std::string& program, const std::vector<std::string>& args) {
  const SpawnedChild child = SpawnChild(program, args);
  // Kept before the pid is checked, so the destructor closes it even when the spawn failed.
  stderrFd_ = child.stderrFd;
  if (child.pid < 0) return false;
  pid_ = child.pid;
  stdoutFd_ = child.stdoutFd;
  return true;
}

bool SimProcess::ReadPortLine(int timeoutMs) {
  const int64_t deadline = MonotonicMs() + timeoutMs;
  std::string line;
  while (true) {
    // The time left is worked out anew each round, so a line arriving in pieces or an interrupted
    // poll cannot stretch the wait.
    const int64_t left = deadline - MonotonicMs();
    if (left <= 0) return false;
    pollfd p{stdoutFd_, POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    char buf[256];
    ssize_t got = read(stdoutFd_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // the child closed stdout or died
    line.append(buf, static_cast<size_t>(got));
    const size_t nl = line.find('\n');
    if (nl != std::string::npos) {
      // Bytes after the newline that came in the same read are dropped; nothing here reads stdout
      // again.
      portPath_ = line.substr(0, nl);
      if (!portPath_.empty() && portPath_.back() == '\r') portPath_.pop_back();
      return !portPath_.empty();
    }
  }
}

std::string SimProcess::TakeStderr() {
  std::string text;
  if (stderrFd_ < 0) return text;
  char buf[4096];
  while (true) {
    // Reads at stderrTaken_ rather than the file offset, which the child shares and writes at. The
    // position moves on by what was read, so the next call returns only newer text.
    ssize_t got = pread(stderrFd_, buf, sizeof buf, stderrTaken_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buf, static_cast<size_t>(got));
    stderrTaken_ += got;
  }
  return text;
}

void SimProcess::Signal(int sig) const {
  if (pid_ > 0) kill(pid_, sig);
}

// After a timeout pid_ is kept, so the child can still be signalled or stopped. A child ended by a
// signal is reaped but also gives -1.
int SimProcess::WaitExit(int timeoutMs) {
  const int64_t deadline = MonotonicMs() + timeoutMs;
  while (pid_ > 0) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (MonotonicMs() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

// The result is the raw wait status, not the exit code WaitExit gives: on Linux an exit with 3 is
// 768 here and 3 there.
int SimProcess::Stop() {
  if (pid_ <= 0) return -1;
  const int status = StopChild(pid_, kTermGraceMs);
  pid_ = -1;
  return status;
}

}  // namespace zelvan::e2e
