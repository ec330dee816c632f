// A host's addresses for a TCP connection, found within a deadline and
// given up on when cancelled. getaddrinfo cannot be stopped, so a name the
// name service is slow about is looked up on a thread of its own, which
// is left to finish by itself when nobody waits any more.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/OpenError.h"

namespace zelvan {

struct HostAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
};

struct LookupResult {
  OpenResult result;  // kUnknownHost, kTimedOut, kCancelled or kOther when none
  std::vector<HostAddress> addresses;
};

class HostLookup {
 public:
  // `cancelFd` (when not -1) readable ends the wait with kCancelled.
  static LookupResult Find(const std::string& host, uint16_t port, int64_t deadlineMs, int cancelFd);
  // A literal address ("127.0.0.1", "::1"): known at once, without the
  // name service.
  static bool Literal(const std::string& host, uint16_t port, LookupResult& out);
};

}  // namespace zelvan
