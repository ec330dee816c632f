// A zelvan-sim child process for end-to-end tests and the benchmark: it is
// started on construction, its pseudo-terminal path is read from its first
// stdout line, and it is terminated and reaped on destruction. No Qt.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zelvan::e2e {

class SimProcess {
 public:
  // Starts ZELVAN_SIM_PATH with `args` and waits at most 5 s for the port.
  explicit SimProcess(std::vector<std::string> args);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // The child runs and has named its port (its first line on stdout, as
  // /dev/pts/N or, listening, tcp://127.0.0.1:PORT).
  bool Started() const { return pid_ > 0 && !portPath_.empty(); }
  const std::string& PortPath() const { return portPath_; }
  pid_t Pid() const { return pid_; }

  // What the simulator wrote to stderr since the last call.
  std::string TakeStderr();

  void Signal(int sig) const;
  // Reaps the child once it has exited by itself: its exit status, or -1
  // when it did not exit normally within the time.
  int WaitExit(int timeoutMs = 5000);

  // SIGTERM, a bounded wait, SIGKILL if need be, then reap. Returns the
  // wait status (as waitpid gives it), or -1 when there was no child.
  int Stop();

 private:
  bool Spawn(const std::string& program, const std::vector<std::string>& args);
  bool ReadPortLine(int timeoutMs);

  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;  // unlinked temporary file shared with the child
  off_t stderrTaken_ = 0;
  std::string portPath_;
};

}  // namespace zelvan::e2e
