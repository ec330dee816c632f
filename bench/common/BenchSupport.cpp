/*
 * Reads a child's output in short polls against a monotonic deadline, and the load figures from
 * the kernel.
 */
#include "BenchSupport.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace zelvan::bench {

std::string ReadLine(int fd, int ms) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // A timeout or an error returns to the deadline check, so the wait can overrun by up to 200
    // ms.
    if (poll(&p, 1, 200) != 1) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  return line;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace zelvan::bench
