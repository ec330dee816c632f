/*
 * Offers the simulated line as a TCP server with one listening socket and at most one connected
 * console. Listen must succeed first; the serving loop then polls the listener, calls Accept, and
 * reads and writes the client descriptor directly. Drop ends one connection and keeps the
 * listener, while Close ends both.
 */
#include "tools/sim/TcpListenPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelvan::sim {

bool TcpListenPort::Listen(const std::string& host, uint16_t port, std::string& error) {
  sockaddr_storage a{};
  socklen_t length = 0;
  auto* in = reinterpret_cast<sockaddr_in*>(&a);
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&a);
  // Both pointers view the same zeroed storage, so whichever parse succeeds fills the address in
  // place, and the family set there picks the socket type below.
  if (::inet_pton(AF_INET, host.c_str(), &in->sin_addr) == 1) {
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    length = sizeof *in;
  } else if (::inet_pton(AF_INET6, host.c_str(), &in6->sin6_addr) == 1) {
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    length = sizeof *in6;
  } else {
    error = "'" + host + "' is not an IPv4 or IPv6 address";
    return false;
  }
  listener_ = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(listener_, 4) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    // Built before Close, whose own system calls could overwrite errno.
    error = "listening on " + host + " port " + std::to_string(port) + ": " + std::strerror(errno);
    Close();
    return false;
  }
  host_ = host;
  // getsockname has put the bound address back into `a`, so a requested port 0 becomes the real
  // one here.
  port_ = ntohs(a.ss_family == AF_INET ? in->sin_port : in6->sin6_port);
  return true;
}

std::string TcpListenPort::Name() const {
  const bool v6 = host_.find(':') != std::string::npos;
  return "tcp://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

bool TcpListenPort::Accept() {
  const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return false;
  if (client_ >= 0) {
    ::close(fd);  // one console at a time, as on a serial line
    return false;
  }
  // Without this, small chunks could be held back and merged, blurring the gaps of split and paced
  // answers.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  client_ = fd;
  return true;
}

bool TcpListenPort::Drop() {
  if (client_ >= 0) ::close(client_);
  client_ = -1;
  // True tells the serving loop that another console can still come.
  return listener_ >= 0;
}

void TcpListenPort::WaitDrained(int maxMs) const {
  constexpr int kStepMs = 5;
  for (int waited = 0; client_ >= 0 && waited < maxMs; waited += kStepMs) {
    int unsent = 0;
    // Counts bytes still in the socket's send queue. With maxMs 1000 this looks at most 200 times,
    // 5 ms apart.
    if (::ioctl(client_, TIOCOUTQ, &unsent) != 0 || unsent == 0) return;
    usleep(kStepMs * 1000);
  }
}

void TcpListenPort::Close() {
  Drop();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

}  // namespace zelvan::sim
