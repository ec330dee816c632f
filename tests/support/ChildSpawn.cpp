/*
 * Starts a child process with redirected streams, ends it, and reads back what it wrote to stderr.
 * SpawnChild hands the pid and both descriptors to the caller, who must close the descriptors and
 * reap the child, for which StopChild can be used. FileText may be called while the child is still
 * running.
 */
#include "support/ChildSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace zelvan::e2e {

SpawnedChild SpawnChild(const std::string& program, const std::vector<std::string>& args) {
  SpawnedChild child;
  int out[2];
  // Close-on-exec keeps these ends out of other children. The copies made by adddup2 lack the
  // flag, so the child keeps its stdout and stderr.
  if (pipe2(out, O_CLOEXEC) != 0) return child;
  char name[] = "/tmp/zelvan-child-stderr-XXXXXX";
  const int errFd = mkostemp(name, O_CLOEXEC);
  // The name goes at once; the file itself lives until the last descriptor on it is closed.
  if (errFd >= 0) unlink(name);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // A child starts with SIGPIPE as a shell would give it, even when the test
  // runner ignores it: otherwise a program that forgot to ignore it would pass.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without this flag the signal set above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end of its own, a reader of the pipe would never see end of
  // file.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    if (errFd >= 0) close(errFd);
    return child;
  }
  child.pid = pid;
  child.stdoutFd = out[0];
  child.stderrFd = errFd;
  return child;
}

int StopChild(pid_t pid, int graceMs) {
  kill(pid, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  // 0 means still running. An error such as an already reaped pid gives -1, which ends the loop
  // with the status left at 0.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

std::string FileText(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // The child's stderr shares this descriptor's file offset. pread leaves the offset alone,
    // whereas seeking back to read would move the place where the child writes next.
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return text;
}

}  // namespace zelvan::e2e
