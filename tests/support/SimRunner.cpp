/*
 * Spawns the simulator with stdout and stderr on pipes, waits for its first line, and offers
 * bounded waits for its exit and for frames on a descriptor the caller supplies. Start must come
 * first, and once per object, since it sets the pid and both read ends that the other members and
 * the destructor use. Deadlines are fixed once per call and turned into the remaining milliseconds
 * before each poll.
 */
#include "support/SimRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

extern char** environ;

namespace zelvan::sim {

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  // Held at 0 because a negative timeout would make poll wait for ever.
  return static_cast<int>(std::max<long long>(0, left));
}

}  // namespace

SimRunner::~SimRunner() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

bool SimRunner::Start(const std::vector<std::string>& args, int timeoutMs) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the pipes' own descriptors out of the child; the copies dup2 makes as 1
  // and 2 do not carry the flag and stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<std::string> all{ZELVAN_SIM_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of `all`, which must stay unchanged until the spawn returns.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, ZELVAN_SIM_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write ends closed, a read reports end of file once the child's copies are
  // gone.
  close(outPipe[1]);
  close(errPipe[1]);
  out_ = outPipe[0];
  err_ = errPipe[0];
  if (rc != 0) {
    pid_ = -1;
    return false;
  }
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char c = 0;
  while (true) {
    pollfd p{out_, POLLIN, 0};
    // One byte at a time, so output after the first line stays in the pipe.
    if (poll(&p, 1, MsLeft(end)) <= 0 || read(out_, &c, 1) != 1) return false;
    if (c == '\n') return true;
    firstLine_.push_back(c);
  }
}

void SimRunner::Signal(int sig) const {
  if (pid_ > 0) kill(pid_, sig);
}

// A timeout leaves pid_ set, so a later call can wait again or the destructor can kill the child.
int SimRunner::WaitExit(int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid_ > 0) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (MsLeft(end) == 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

// Takes what is waiting without blocking, so each call returns only text not yet returned. Before
// Start err_ is -1, which poll passes over, and the text is empty.
std::string SimRunner::Stderr() {
  std::string text;
  char buf[512];
  pollfd p{err_, POLLIN, 0};
  while (poll(&p, 1, 0) > 0) {
    const ssize_t n = read(err_, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

std::string SimRunner::ReadFrames(int fd, int eoiCount, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string got;
  // Reads come in blocks, so the result may hold more than `eoiCount` frames or the start of
  // another. On a timeout or a failed read it holds what came so far.
  while (std::count(got.begin(), got.end(), '\r') < eoiCount) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, MsLeft(end)) <= 0) break;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace zelvan::sim
