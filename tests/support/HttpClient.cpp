/*
 * Talks to a server on the loopback through plain blocking sockets. Get builds a request and hands
 * it to Exchange, which connects, sends, optionally ends its sending side, and collects the answer
 * with ReadUntilClosed. The end of an answer is the server's close and not a parsed length, so a
 * server that keeps the connection open costs the full timeout.
 */
#include "support/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace zelvan::metrics_test {

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// The deadline is fixed at the start, so data that trickles in cannot extend it. A recv error
// counts as closed too. The caller still owns fd.
std::string ReadUntilClosed(int fd, int timeoutMs, bool& closed) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string in;
  closed = false;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return in;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which decides whether to
    // stop.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed = true;
      return in;
    }
    in.append(buffer, static_cast<size_t>(n));
  }
}

std::string Exchange(int port, const std::string& bytes, int timeoutMs, bool halfClose) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) return {};
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the test process.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server closed: it has said what it had to say
    sent += static_cast<size_t>(n);
  }
  if (halfClose) shutdown(fd, SHUT_WR);
  bool closed = false;
  std::string answer = ReadUntilClosed(fd, timeoutMs, closed);
  close(fd);
  return answer;
}

std::string Get(int port, const std::string& target, int timeoutMs) {
  // "Connection: close" asks the server to hang up after answering, which is what ends the read.
  return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", timeoutMs);
}

std::string Body(const std::string& answer) {
  const size_t end = answer.find("\r\n\r\n");
  // Skips the four bytes of the first blank line. Later blank lines stay in the body.
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

}  // namespace zelvan::metrics_test
