// Starts the zelvan-sim binary for a test and takes it down again, every
// wait bounded.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zelvan::sim {

class SimRunner {
 public:
  SimRunner() = default;
  ~SimRunner();
  SimRunner(const SimRunner&) = delete;
  SimRunner& operator=(const SimRunner&) = delete;

  // Runs the binary with `args`; true once it printed its first line.
  bool Start(const std::vector<std::string>& args, int timeoutMs = 5000);
  const std::string& FirstLine() const { return firstLine_; }
  pid_t Pid() const { return pid_; }

  void Signal(int sig) const;
  // The exit status, or -1 when it did not exit normally within the time.
  int WaitExit(int timeoutMs = 5000);
  // What it wrote on stderr (complete once it has exited).
  std::string Stderr();

  // Reads from `fd` until `eoiCount` bytes 0x0D have come or the time is up.
  static std::string ReadFrames(int fd, int eoiCount, int timeoutMs);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string firstLine_;
};

}  // namespace zelvan::sim
