/*
 * Plays the server side of a connection on blocking sockets, with poll bounding the wait before an
 * accept or a receive. The constructor binds and listens, Accept puts the connection into client_,
 * and reads and writes then use that descriptor. A descriptor of -1 stands for "none"; the calls
 * test for it, so a failed setup shows as false or an empty string.
 */
#include "support/TcpServerEnd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace zelvan::test {

namespace {

// Steady clock: a change of the system's time can't stretch or cut a deadline.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A socket bound to a free loopback port; its port in `port`.
int BoundSocket(bool v6, uint16_t& port) {
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Big enough for either family; zeroed, it leaves the port at 0, which asks the kernel to pick a
  // free one.
  sockaddr_storage a{};
  socklen_t length = 0;
  if (v6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&a);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    length = sizeof *in6;
  } else {
    auto* in = reinterpret_cast<sockaddr_in*>(&a);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *in;
  }
  // bind doesn't report the port the kernel chose, so getsockname reads it back. On failure `port`
  // keeps the caller's value.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  return fd;
}

}  // namespace

uint16_t FreePort() {
  uint16_t port = 0;
  const int fd = BoundSocket(false, port);
  if (fd >= 0) ::close(fd);
  return port;
}

TcpServerEnd::TcpServerEnd(bool v6, int backlog) : v6_(v6) {
  listener_ = BoundSocket(v6, port_);
  if (listener_ >= 0 && ::listen(listener_, backlog) != 0) CloseListener();
}

TcpServerEnd::~TcpServerEnd() {
  if (waiting_ >= 0) ::close(waiting_);
  CloseClient();
  CloseListener();
}

std::string TcpServerEnd::Name(const std::string& scheme) const {
  return scheme + "://" + (v6_ ? "[::1]" : "127.0.0.1") + ":" + std::to_string(port_);
}

bool TcpServerEnd::Accept(int timeoutMs) {
  pollfd p{listener_, POLLIN, 0};
  // The descriptor is tested first, since poll ignores a negative one and would sit out the
  // timeout.
  if (listener_ < 0 || ::poll(&p, 1, timeoutMs) <= 0) return false;
  client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  return client_ >= 0;
}

bool TcpServerEnd::FillBacklog() {
  waiting_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port_);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes the handshake without an accept, so connect can return here; waiting_
  // stays open to hold its place in the queue.
  return waiting_ >= 0 && !v6_ && ::connect(waiting_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

void TcpServerEnd::Write(const std::string& bytes) {
  size_t done = 0;
  while (client_ >= 0 && done < bytes.size()) {
    // Without MSG_NOSIGNAL, a client that hung up would end the test process with SIGPIPE. send
    // may take part of the bytes, hence the loop.
    const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string TcpServerEnd::Read(size_t n, int timeoutMs) {
  std::string got;
  const int64_t end = NowMs() + timeoutMs;
  while (client_ >= 0 && got.size() < n) {
    // One deadline covers the whole read: if the first bytes take 1500 of 2000 ms, the next poll
    // gets 500.
    const int64_t left = end - NowMs();
    pollfd p{client_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[256];
    // Bytes beyond `n` stay in the socket for the next read.
    const ssize_t r = ::recv(client_, buf, std::min(sizeof buf, n - got.size()), 0);
    if (r <= 0) break;
    got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

std::string TcpServerEnd::ReadSome(int waitMs) {
  pollfd p{client_, POLLIN, 0};
  if (client_ < 0 || ::poll(&p, 1, waitMs) <= 0) return "";
  char buf[1024];
  const ssize_t r = ::recv(client_, buf, sizeof buf, 0);
  return r > 0 ? std::string(buf, static_cast<size_t>(r)) : "";
}

bool TcpServerEnd::ClientClosed(int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  // Unread data is discarded on the way, because the end of the stream shows only behind it.
  while (client_ >= 0) {
    const int64_t left = end - NowMs();
    pollfd p{client_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[256];
    const ssize_t r = ::recv(client_, buf, sizeof buf, 0);
    if (r == 0) return true;
    if (r < 0) return errno == ECONNRESET;
  }
  return false;
}

void TcpServerEnd::CloseClient() {
  if (client_ >= 0) ::close(client_);
  // Resetting to -1 keeps a second call, such as the destructor's, from closing a reused
  // descriptor number.
  client_ = -1;
}

void TcpServerEnd::CloseListener() {
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

}  // namespace zelvan::test
