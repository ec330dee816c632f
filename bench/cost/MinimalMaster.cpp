/*
 * Opens the port as a raw terminal or a TCP socket, then sends prepared requests in rotation, one
 * outstanding at a time, until the time is up. Both kinds of port end in a plain descriptor, so
 * the polling loop does not tell them apart. The first short write or missing answer ends the run.
 */
#include "MinimalMaster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "protocol/CommandSet.h"
#include "protocol/FrameCodec.h"

namespace zelvan::bench {

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// tcp://127.0.0.1:PORT, a device server's raw port on loopback.
int Connect(const std::string& name) {
  const size_t colon = name.rfind(':');
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(std::atoi(name.c_str() + colon + 1)));
  const std::string host = name.substr(6, colon - 6);
  if (inet_pton(AF_INET, host.c_str(), &at.sin_addr) != 1) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // a request goes out whole, at once
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int OpenRaw(const std::string& port) {
  if (port.rfind("tcp://", 0) == 0) return Connect(port);
  const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  termios tio{};
  tcgetattr(fd, &tio);
  // Without raw mode the terminal layer could echo, hold back or translate the frames' bytes.
  cfmakeraw(&tio);
  cfsetspeed(&tio, B9600);  // the pacing simulator answers at the rate set here
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

// Reads up to an EOI, each wait at most 2 s.
bool ReadAnswer(int fd) {
  unsigned char buffer[512];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) != 1) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    // An answer may come in several pieces; only a piece whose last byte is EOI ends the wait.
    if (buffer[n - 1] == kEoi) return true;  // an answer ends with EOI, nothing follows it
  }
}

}  // namespace

MasterRun RunMinimalMaster(const std::string& port, int ms) {
  MasterRun run;
  const int fd = OpenRaw(port);
  if (fd < 0) return run;
  std::vector<std::vector<uint8_t>> requests;
  // Encoded before the clock starts, so the loop spends no time on it.
  for (const uint8_t command : kPollCycle) requests.push_back(EncodeRequest(1, command, nullptr, 0).chars);
  const double start = NowMs();
  run.ok = true;
  // The time is checked between transactions only, so the last one may run past ms.
  for (size_t i = 0; NowMs() - start < ms; i = (i + 1) % requests.size()) {
    const std::vector<uint8_t>& request = requests[i];
    if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()) || !ReadAnswer(fd)) {
      run.ok = false;
      break;
    }
    ++run.transactions;
  }
  run.wallMs = NowMs() - start;
  ::close(fd);
  return run;
}

}  // namespace zelvan::bench
