// A zelvan-cli child process for end-to-end tests: stdout is read line by
// line as it comes, stderr kept, every wait bounded, the child always
// reaped. No Qt.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace zelvan::e2e {

class CliProcess {
 public:
  // Starts `program` (ZELVAN_CLI_PATH by default) with `args`.
  explicit CliProcess(std::vector<std::string> args, std::string program = "");
  ~CliProcess();  // kills a child still running
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  bool Started() const { return started_; }
  // Reads stdout until a complete line satisfies `match` or `timeoutMs`
  // passes or stdout ends. True when such a line was seen (also earlier).
  bool WaitForLine(const std::function<bool(const std::string&)>& match, int timeoutMs);
  void Signal(int sig);
  // Reads everything and reaps the child; past `timeoutMs` it is killed and
  // the result is false.
  bool Finish(int timeoutMs);

  // After Finish: the exit code, or -1 when a signal ended the child.
  int ExitCode() const { return exitCode_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string Stderr() const;
  const rusage& Usage() const { return usage_; }
  double WallSeconds() const { return wallSeconds_; }

 private:
  bool ReadSome(int timeoutMs);  // false at end of stdout or timeout
  void Reap(bool kill);

  pid_t pid_ = -1;
  bool started_ = false;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  int exitCode_ = -1;
  rusage usage_{};
  double startSeconds_ = 0;
  double wallSeconds_ = 0;
};

// Runs the CLI to its end (at most `timeoutMs`).
struct CliResult {
  int exitCode = -1;
  bool finished = false;
  std::vector<std::string> lines;
  std::string err;
};
CliResult RunCli(const std::vector<std::string>& args, int timeoutMs = 30000);

}  // namespace zelvan::e2e
