/*
 * Runs one child process, collects its stdout as whole lines under a deadline, and keeps its exit
 * code and resource usage. The constructor takes the pid and descriptors from SpawnChild;
 * WaitForLine and Finish both pump ReadSome, which fills lines_, and Finish then waits for the
 * exit. A pid_ above 0 means a child not yet reaped, and a stdoutFd_ of -1 means there is no more
 * output to read.
 */
#include "support/CliProcess.h"

#include "support/ChildSpawn.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#ifndef ZELVAN_CLI_PATH
#error "ZELVAN_CLI_PATH must name the zelvan-cli binary"
#endif


namespace zelvan::e2e {
namespace {

double NowSeconds() {
  using namespace std::chrono;
  // The steady clock keeps deadlines and wall times right when the system time is changed during a
  // run.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CliProcess::CliProcess(std::vector<std::string> args, std::string program) {
  if (program.empty()) program = ZELVAN_CLI_PATH;
  startSeconds_ = NowSeconds();
  const SpawnedChild child = SpawnChild(program, args);
  // Taken before the pid check, so that after a failed start Stderr can still read it and the
  // destructor closes it.
  stderrFd_ = child.stderrFd;
  if (child.pid < 0) return;
  pid_ = child.pid;
  stdoutFd_ = child.stdoutFd;
  started_ = true;
}

CliProcess::~CliProcess() {
  if (pid_ > 0) Reap(true);
  if (stdoutFd_ >= 0) close(stdoutFd_);
  if (stderrFd_ >= 0) close(stderrFd_);
}

bool CliProcess::ReadSome(int timeoutMs) {
  if (stdoutFd_ < 0) return false;
  pollfd p{stdoutFd_, POLLIN, 0};
  // A negative timeout would make poll wait without limit, hence the clamp to 0.
  const int n = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  // An interrupted call read nothing, but the stream is still open, so it does not count as an
  // end.
  if (n < 0) return errno == EINTR;
  if (n == 0) return false;
  char buf[4096];
  const ssize_t got = read(stdoutFd_, buf, sizeof buf);
  if (got < 0) return errno == EINTR;
  if (got == 0) {
    close(stdoutFd_);
    stdoutFd_ = -1;
    // Output that ends without a newline still yields its last line.
    if (!partial_.empty()) lines_.push_back(partial_);
    partial_.clear();
    return false;
  }
  partial_.append(buf, static_cast<size_t>(got));
  size_t nl;
  while ((nl = partial_.find('\n')) != std::string::npos) {
    lines_.push_back(partial_.substr(0, nl));
    partial_.erase(0, nl + 1);
  }
  return true;
}

bool CliProcess::WaitForLine(const std::function<bool(const std::string&)>& match,
                             int timeoutMs) {
  const double deadline = NowSeconds() + timeoutMs / 1000.0;
  size_t checked = 0;
  while (true) {
    // Starts with the lines already gathered, then resumes where it stopped, so `match` sees each
    // line once per call.
    for (; checked < lines_.size(); ++checked) {
      if (match(lines_[checked])) return true;
    }
    const int left = static_cast<int>((deadline - NowSeconds()) * 1000);
    if (left <= 0 || stdoutFd_ < 0) return false;
    ReadSome(left);
  }
}

void CliProcess::Signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

bool CliProcess::Finish(int timeoutMs) {
  const double deadline = NowSeconds() + timeoutMs / 1000.0;
  while (stdoutFd_ >= 0) {
    const int left = static_cast<int>((deadline - NowSeconds()) * 1000);
    if (left <= 0) {
      Reap(true);
      return false;
    }
    ReadSome(left);
  }
  // stdout closed: the child is exiting; give it the rest of the time.
  while (pid_ > 0) {
    int status = 0;
    // WNOHANG keeps this wait bounded: a child can close stdout and go on running.
    const pid_t r = wait4(pid_, &status, WNOHANG, &usage_);
    if (r == pid_) {
      wallSeconds_ = NowSeconds() - startSeconds_;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      return true;
    }
    if (NowSeconds() >= deadline) {
      Reap(true);
      return false;
    }
    // With no descriptors, poll is just a 5 ms sleep between checks.
    poll(nullptr, 0, 5);
  }
  // Reached when there is no child to wait for: it never started, or an earlier call reaped it.
  return false;
}

void CliProcess::Reap(bool killFirst) {
  if (pid_ <= 0) return;
  if (killFirst) kill(pid_, SIGKILL);
  int status = 0;
  while (wait4(pid_, &status, 0, &usage_) < 0 && errno == EINTR) {
  }
  wallSeconds_ = NowSeconds() - startSeconds_;
  exitCode_ = -1;
  pid_ = -1;
}

std::string CliProcess::Stderr() const {
  std::string text;
  if (stderrFd_ < 0) return text;
  char buf[4096];
  off_t at = 0;
  ssize_t got;
  // pread takes its own offset and leaves the file position alone, so each call returns the text
  // from the start.
  while ((got = pread(stderrFd_, buf, sizeof buf, at)) > 0) {
    text.append(buf, static_cast<size_t>(got));
    at += got;
  }
  return text;
}

CliResult RunCli(const std::vector<std::string>& args, int timeoutMs) {
  CliProcess cli(args);
  CliResult result;
  result.finished = cli.Started() && cli.Finish(timeoutMs);
  result.exitCode = cli.ExitCode();
  result.lines = cli.Lines();
  result.err = cli.Stderr();
  return result;
}

}  // namespace zelvan::e2e
