// Starting a program of ours as a child for a test: stdin from /dev/null,
// stdout into a pipe the test reads, stderr into an unlinked temporary file
// (a chatty child can write more than a pipe holds while nobody reads it).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zelvan::e2e {

struct SpawnedChild {
  pid_t pid = -1;
  int stdoutFd = -1;  // read end of the child's stdout
  int stderrFd = -1;  // the child's stderr file, or -1 when none could be made
};

// pid stays -1 when the child could not be started; no descriptor is left open then.
SpawnedChild SpawnChild(const std::string& program, const std::vector<std::string>& args);

// SIGTERM to `pid`, at most `graceMs` for it to end, SIGKILL if need be,
// then reaped. The wait status, as waitpid gives it.
int StopChild(pid_t pid, int graceMs);
// Everything in the file `fd` from its start, whatever its offset (a
// child's stderr file); empty for -1.
std::string FileText(int fd);

}  // namespace zelvan::e2e
