// A client for tests of small HTTP servers on the loopback: raw bytes out,
// whatever comes back in, every wait bounded.
#pragma once

#include <string>

namespace zelvan::metrics_test {

// A connected socket to 127.0.0.1:`port`; -1 when it failed.
int ConnectLoopback(int port);
// Sends `bytes` (as far as the server takes them), then with `halfClose`
// ends its side, and reads until the server closes or `timeoutMs` passes;
// what came back.
std::string Exchange(int port, const std::string& bytes, int timeoutMs = 5000, bool halfClose = false);
// Reads from `fd` until the peer closes or `timeoutMs` passes; `closed` says which.
std::string ReadUntilClosed(int fd, int timeoutMs, bool& closed);
// GET `target` with HTTP/1.1; the whole answer, head and body.
std::string Get(int port, const std::string& target, int timeoutMs = 5000);
// The body after the head's blank line; empty when there is none.
std::string Body(const std::string& answer);

}  // namespace zelvan::metrics_test
