/*
 * Turns a host name and port into socket addresses without letting a slow name service hold the
 * caller past its deadline. A literal address is answered on the calling thread; any other name
 * goes to a detached thread that shares a Pending block with the waiter. That thread fills the
 * block under its mutex and then signals an eventfd, which Find polls together with the caller's
 * cancel descriptor.
 */
#include "link/tcp/HostLookup.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "util/SteadyMs.h"

namespace zelvan {

namespace {

// What the lookup thread hands over; shared, as the thread may outlive
// the wait for it.
struct Pending {
  // Runs when the last holder lets go, so a lookup finishing after Find has returned still writes
  // to an open descriptor and not to a reused number.
  ~Pending() {
    if (doneFd >= 0) ::close(doneFd);
  }
  std::mutex mutex;
  int status = 0;
  int err = 0;  // errno, for EAI_SYSTEM
  std::vector<HostAddress> addresses;
  int doneFd = -1;
};

// Fixing the socket type and protocol keeps getaddrinfo from listing one address once per socket
// type.
addrinfo Hints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = flags | AI_NUMERICSERV;
  return hints;
}

int Resolve(const std::string& host, uint16_t port, int flags, std::vector<HostAddress>& out) {
  const addrinfo hints = Hints(flags);
  addrinfo* list = nullptr;
  const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  if (status != 0) return status;
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    // Guards the copy below, whose target is a sockaddr_storage.
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    HostAddress h;
    std::memcpy(&h.address, a->ai_addr, a->ai_addrlen);
    h.length = a->ai_addrlen;
    h.family = a->ai_family;
    out.push_back(h);
  }
  ::freeaddrinfo(list);
  // A status of 0 therefore promises at least one address.
  return out.empty() ? EAI_NONAME : 0;
}

OpenResult Failure(const std::string& host, int status, int err) {
  switch (status) {
    case EAI_NONAME:
    case EAI_FAIL:
    case EAI_AGAIN:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
      return {OpenError::kUnknownHost, host + ": " + ::gai_strerror(status)};
    case EAI_SYSTEM:
      return {OpenError::kOther, host + ": " + std::strerror(err)};
    default:
      return {OpenError::kOther, host + ": " + ::gai_strerror(status)};
  }
}

}  // namespace

// AI_NUMERICHOST makes getaddrinfo parse only; on failure the address list is left empty.
bool HostLookup::Literal(const std::string& host, uint16_t port, LookupResult& out) {
  out.addresses.clear();
  return Resolve(host, port, AI_NUMERICHOST, out.addresses) == 0;
}

LookupResult HostLookup::Find(const std::string& host, uint16_t port, int64_t deadlineMs, int cancelFd) {
  LookupResult out;
  if (Literal(host, port, out)) return out;
  auto pending = std::make_shared<Pending>();
  pending->doneFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (pending->doneFd < 0) return {{OpenError::kOther, "eventfd: " + std::string(std::strerror(errno))}, {}};
  try {
    std::thread([pending, host, port] {
      std::vector<HostAddress> found;
      const int status = Resolve(host, port, AI_ADDRCONFIG, found);
      const int err = errno;
      std::lock_guard<std::mutex> lock(pending->mutex);
      pending->status = status;
      pending->err = err;
      pending->addresses = std::move(found);
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(pending->doneFd, &one, sizeof one);
    }).detach();
  } catch (const std::system_error& e) {
    return {{OpenError::kOther, std::string("cannot start the name lookup: ") + e.what()}, {}};
  }
  for (;;) {
    // Reckoned anew each round, so a signal cannot stretch the wait: interrupted after 1200 of
    // 5000 ms, the next poll gets 3800.
    const int64_t left = deadlineMs - SteadyMs();
    if (left <= 0) return {{OpenError::kTimedOut, host + ": the name service did not answer in time"}, {}};
    pollfd fds[2] = {{pending->doneFd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
    const int ready = ::poll(fds, cancelFd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return {{OpenError::kOther, std::strerror(errno)}, {}};
    // Looked at before the answer, so a cancel wins when both are ready. Without a cancel
    // descriptor this entry is not polled and its revents stay 0.
    if (ready > 0 && fds[1].revents != 0) return {{OpenError::kCancelled, host + ": cancelled"}, {}};
    if (ready > 0 && fds[0].revents != 0) break;
  }
  std::lock_guard<std::mutex> lock(pending->mutex);
  if (pending->status != 0) return {Failure(host, pending->status, pending->err), {}};
  out.addresses = std::move(pending->addresses);
  return out;
}

}  // namespace zelvan
