/*
 * Serves one page to many clients from a single thread. Start opens the listening socket and the
 * stop descriptor, then runs Serve, which polls them with every open connection. A connection
 * moves one way: its request is gathered, answered, written out, then drained until the client
 * closes. Handlers do not close a connection themselves; they move its deadline into the past and
 * Serve's sweep closes it. The connections belong to that thread alone and need no lock.
 */
#include "util/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvan {
namespace {

using Clock = std::chrono::steady_clock;
// Accepts per wake-up, so a flood of connections cannot starve the others.
constexpr int kAcceptBurst = 64;
constexpr size_t kReadChunk = 4096;
// How long a client has to close after its answer.
constexpr int kDrainMs = 1000;

std::string Reply(int status, const char* reason, const std::string& contentType,
                  const std::string& body, bool withBody, const char* extra = "") {
  // Content-Length counts the body even when it is left out, so HEAD reports the size GET would
  // send. `extra` must be whole header lines, each with its CR LF.
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" +
                     "Content-Type: " + contentType + "\r\n" +
                     "Content-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                     "Connection: close\r\n\r\n";
  return withBody ? head + body : head;
}

std::string Short(int status, const char* reason, bool withBody = true, const char* extra = "") {
  return Reply(status, reason, "text/plain; charset=utf-8", std::string(reason) + "\n", withBody,
               extra);
}

// The end of the head (after its blank line) in `in`; npos while it has not come.
size_t HeadEnd(const std::string& in) {
  // Bare LF line ends are accepted too, and the earlier blank line wins. npos is the largest
  // size_t, so std::min picks whichever was found: "GET / HTTP/1.0\n\n" ends at 16.
  const size_t crlf = in.find("\r\n\r\n");
  const size_t lf = in.find("\n\n");
  if (crlf == std::string::npos && lf == std::string::npos) return std::string::npos;
  return std::min(crlf == std::string::npos ? std::string::npos : crlf + 4,
                  lf == std::string::npos ? std::string::npos : lf + 2);
}

}  // namespace

// Owns its descriptor by convention only: there is no destructor, so whoever drops an entry must
// close `fd` first. That lets the vector move entries about freely.
struct HttpListener::Connection {
  int fd = -1;
  Clock::time_point deadline;
  std::string in;
  std::string out;
  size_t sent = 0;
  // Reading the request; writing the answer; after it, reading what the
  // client still sends until it closes, so the close does not reset the
  // connection before the client has read the answer.
  enum class Phase { kReading, kWriting, kDraining } phase = Phase::kReading;
};

HttpListener::HttpListener(std::string path, std::function<HttpPage()> page, HttpLimits limits)
    : path_(std::move(path)), page_(std::move(page)), limits_(limits) {}

HttpListener::~HttpListener() { Stop(); }

bool HttpListener::Start(const ListenAddress& where, std::string& error) {
  sockaddr_storage address{};
  socklen_t length = 0;
  // A numeric IPv4 address has no colon, so one is enough to tell the families apart.
  const bool v6 = where.host.find(':') != std::string::npos;
  if (v6) {
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&address);
    a6->sin6_family = AF_INET6;
    a6->sin6_port = htons(where.port);
    if (inet_pton(AF_INET6, where.host.c_str(), &a6->sin6_addr) != 1) error = "not an address";
    length = sizeof *a6;
  } else {
    auto* a4 = reinterpret_cast<sockaddr_in*>(&address);
    a4->sin_family = AF_INET;
    a4->sin_port = htons(where.port);
    if (inet_pton(AF_INET, where.host.c_str(), &a4->sin_addr) != 1) error = "not an address";
    length = sizeof *a4;
  }
  // `error` doubles as the failure flag here, so the caller must pass it in empty.
  if (!error.empty()) return false;
  listenFd_ = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  // SO_REUSEADDR must precede bind to have effect; it lets a restarted program take the port while
  // old connections linger in TIME_WAIT. getsockname then overwrites `address`, which turns a
  // requested port 0 into the real one.
  if (listenFd_ < 0 || setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listenFd_, 64) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Read before Stop, whose close calls may change errno.
    error = std::strerror(errno);
    Stop();
    return false;
  }
  port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                   : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stopFd_ < 0) {
    error = std::strerror(errno);
    Stop();
    return false;
  }
  thread_ = std::thread([this] { Serve(); });
  return true;
}

// Also the clean-up for a Start that failed half-way, when there is no thread to join. The join
// comes before the closes because Serve polls both descriptors. Not to be called from the page
// callback: the thread would be joining itself.
void HttpListener::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  for (int* fd : {&listenFd_, &stopFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void HttpListener::Serve() {
  std::vector<Connection> open;
  std::vector<pollfd> fds;
  for (;;) {
    // Slots 0 and 1 are fixed, so open[i] belongs to fds[i + 2]. `open` must therefore neither
    // shrink nor be reordered until the events have been handled.
    fds.assign({{stopFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}});
    auto wake = Clock::now() + std::chrono::seconds(1);
    for (const Connection& c : open) {
      fds.push_back({c.fd, static_cast<short>(c.phase == Connection::Phase::kWriting ? POLLOUT : POLLIN), 0});
      wake = std::min(wake, c.deadline);
    }
    const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
    // The cast to milliseconds rounds down; the extra one keeps the loop from spinning on zero
    // timeouts just before a deadline. With 0.4 ms left it waits 1 ms.
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(0, waitMs.count()) + 1));
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    for (size_t i = 0; ready > 0 && i < open.size(); ++i) {
      const short events = fds[i + 2].revents;
      if (events == 0) continue;
      if (open[i].phase == Connection::Phase::kWriting) {
        Write(open[i]);
      } else {
        Read(open[i]);
      }
    }
    const auto now = Clock::now();
    // After the handlers, so a connection they gave up on is closed in the same round.
    std::erase_if(open, [now](Connection& c) {
      const bool done = c.deadline <= now;
      if (done) close(c.fd);
      return done;
    });
    // Last, so that places freed by the sweep count for newcomers, which have no slot in `fds`
    // until the next round.
    if (fds[1].revents != 0) AcceptAll(open);
  }
  for (Connection& c : open) close(c.fd);
}

void HttpListener::AcceptAll(std::vector<Connection>& open) {
  // Connections beyond the burst stay queued, and the next poll reports them at once.
  for (int n = 0; n < kAcceptBurst; ++n) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    accepted_.fetch_add(1);
    if (open.size() >= limits_.maxConnections) {
      // Told at once and let go: a slow crowd cannot hold the page from others for long.
      const std::string busy = Short(503, "Service Unavailable");
      [[maybe_unused]] const ssize_t sent = send(fd, busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      close(fd);
      continue;
    }
    Connection c;
    c.fd = fd;
    // Set once and not extended by traffic, so a client sending a byte at a time gains nothing by
    // it.
    c.deadline = Clock::now() + std::chrono::milliseconds(limits_.connectionMs);
    open.push_back(std::move(c));
  }
}

void HttpListener::Read(Connection& c) {
  char chunk[kReadChunk];
  // Room for one byte past the limit: with 8192 allowed and 8192 held, one more byte shows the
  // head is too large. It is also never 0, since a recv of no bytes returns 0 and would pass for a
  // close.
  const size_t room = limits_.maxRequestBytes + 1 - std::min(c.in.size(), limits_.maxRequestBytes);
  const ssize_t n = recv(c.fd, chunk, std::min(room, sizeof chunk), 0);
  // While draining, this is the normal end: the client has read its answer and closed.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    c.deadline = Clock::time_point::min();  // gone before asking: nothing to answer
    return;
  }
  if (n < 0 || c.phase == Connection::Phase::kDraining) return;
  c.in.append(chunk, static_cast<size_t>(n));
  if (HeadEnd(c.in) == std::string::npos && c.in.size() <= limits_.maxRequestBytes) return;
  Answer(c);
}

void HttpListener::Answer(Connection& c) {
  c.phase = Connection::Phase::kWriting;
  const size_t end = HeadEnd(c.in);
  // The second test catches a head that is complete only thanks to the one byte past the limit.
  if (end == std::string::npos || end > limits_.maxRequestBytes) {
    c.out = Short(431, "Request Header Fields Too Large");
  } else {
    const std::string_view head(c.in.data(), end);
    const std::string_view line = head.substr(0, head.find_first_of("\r\n"));
    // "GET /metrics HTTP/1.1" has s1 = 3 and s2 = 12, so the target is the 8 characters from 4.
    // With a space missing, target and version stay empty and the answer is 400; a surplus space
    // ends up in the version and does the same.
    const size_t s1 = line.find(' ');
    const size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
    const std::string_view method = line.substr(0, s1);
    const std::string_view target = s2 == std::string_view::npos ? "" : line.substr(s1 + 1, s2 - s1 - 1);
    const std::string_view version = s2 == std::string_view::npos ? "" : line.substr(s2 + 1);
    const bool head_only = method == "HEAD";
    if (target.empty() || target[0] != '/' || (version != "HTTP/1.0" && version != "HTTP/1.1")) {
      c.out = Short(400, "Bad Request");
    } else if (method != "GET" && !head_only) {
      c.out = Short(405, "Method Not Allowed", true, "Allow: GET, HEAD\r\n");
    } else if (target.substr(0, target.find('?')) != path_) {
      c.out = Short(404, "Not Found", !head_only);
    } else {
      // Runs between polls: while the callback works, other connections wait and so does Stop.
      const HttpPage page = page_();
      c.out = Reply(200, "OK", page.contentType, page.body, !head_only);
    }
  }
  // Only here, as the views above point into c.in.
  c.in.clear();
  c.in.shrink_to_fit();
  // Tried at once, since a short answer often fits the socket buffer without another poll.
  Write(c);
}

void HttpListener::Write(Connection& c) {
  while (c.sent < c.out.size()) {
    const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    // `sent` and the phase stay as they are, so Serve waits for POLLOUT and the next call resumes
    // there.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n < 0) {
      c.deadline = Clock::time_point::min();
      return;
    }
    c.sent += static_cast<size_t>(n);
  }
  // Closes the sending half only: the client sees the end of the answer while its own bytes can
  // still be read.
  shutdown(c.fd, SHUT_WR);
  c.out.clear();
  c.out.shrink_to_fit();
  c.phase = Connection::Phase::kDraining;
  // std::min, so draining can shorten the connection's time but not extend it.
  c.deadline = std::min(c.deadline, Clock::now() + std::chrono::milliseconds(kDrainMs));
}

}  // namespace zelvan
