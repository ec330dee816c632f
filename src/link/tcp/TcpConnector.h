// A TCP connection to a device server, made within a deadline and given
// up on when cancelled: the name looked up, then each of its addresses
// tried in turn with a non-blocking connect. The socket comes back
// non-blocking, with Nagle's delay off (a request is one small write, and
// waiting to merge it would skew every answer time) and keep-alive on, so
// a network that goes quiet for good is found out even while nothing is
// sent.
#pragma once

#include <cstdint>
#include <string>

#include "link/OpenError.h"

namespace zelvan {

struct Connection {
  int fd = -1;  // the connected socket, when result.Opened()
  OpenResult result;
};

class TcpConnector {
 public:
  // `cancelFd` (when not -1) readable ends it with kCancelled.
  static Connection Connect(const std::string& host, uint16_t port, int64_t deadlineMs, int cancelFd);
  // A connect's errno as a cause: refused, unreachable, timed out, other.
  static OpenError CauseOf(int err);
};

}  // namespace zelvan
