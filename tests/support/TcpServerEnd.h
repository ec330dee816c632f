// The device server's end of a TCP connection, played by a test: a
// listening socket on a free loopback port, the one client it accepts,
// bytes both ways with every wait bounded.
#pragma once

#include <cstdint>
#include <string>

namespace zelvan::test {

class TcpServerEnd {
 public:
  // `v6`: on [::1] instead of 127.0.0.1. `backlog` 0 with one client
  // waiting unaccepted makes the next connection hang (a time-out).
  explicit TcpServerEnd(bool v6 = false, int backlog = 4);
  ~TcpServerEnd();
  TcpServerEnd(const TcpServerEnd&) = delete;
  TcpServerEnd& operator=(const TcpServerEnd&) = delete;

  bool Ok() const { return listener_ >= 0 && port_ != 0; }
  uint16_t Port() const { return port_; }
  // "scheme://127.0.0.1:PORT" (or [::1]).
  std::string Name(const std::string& scheme) const;

  bool Accept(int timeoutMs = 5000);
  // Connects a client of the test's own that is never accepted: with
  // backlog 0 that fills the queue, and the next connection hangs.
  bool FillBacklog();
  void Write(const std::string& bytes);
  // Reads until `n` bytes came, `timeoutMs` passed or the client closed.
  std::string Read(size_t n, int timeoutMs = 2000);
  // What came within `waitMs`, once something came (or nothing).
  std::string ReadSome(int waitMs = 2000);
  // True when the client has closed its end (read gives 0) within `timeoutMs`.
  bool ClientClosed(int timeoutMs = 2000);
  void CloseClient();    // the server hangs up
  int ClientFd() const { return client_; }  // for a far end that writes by itself
  void CloseListener();  // nothing listens at the port any more

 private:
  int listener_ = -1;
  int client_ = -1;
  int waiting_ = -1;  // FillBacklog's client
  uint16_t port_ = 0;
  bool v6_ = false;
};

// A port on which nothing listens: bound for a moment, then let go.
uint16_t FreePort();

}  // namespace zelvan::test
