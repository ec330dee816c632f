/*
 * Puts a plan's question to the operator as one escaped line, then blocks until Enter, a stop or
 * the end of stdin decides the answer.
 */
#include "TerminalPrompt.h"

#include <poll.h>
#include <unistd.h>

#include "util/TerminalText.h"

namespace zelvan::cli {

bool TerminalPrompt::Attached() const { return isatty(STDIN_FILENO) == 1; }

bool TerminalPrompt::Ask(const std::string& unit, const std::string& text) {
  print_(TerminalText::Escaped(unit) + ": " + TerminalText::Escaped(text) + " [Enter]");
  for (;;) {
    pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (poll(p, 2, -1) <= 0) continue;
    // Looked at before stdin, so a stop wins over an Enter that arrived with it.
    if ((p[1].revents & POLLIN) != 0) return false;
    char chunk[256];
    const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) return false;  // the terminal went away: no one will answer
    for (ssize_t i = 0; i < n; ++i)
      if (chunk[i] == '\n') return true;
  }
}

}  // namespace zelvan::cli
