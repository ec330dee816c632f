// The unit behind a network name without a device server: a TCP port on
// which one console at a time connects and speaks to the unit as over
// raw TCP. A console that goes is followed by the next; one that comes
// while another is connected takes its place (the serving loop lets the
// old one go first).
#pragma once

#include <cstdint>
#include <string>

#include "tools/sim/SimLine.h"

namespace zelvan::sim {

class TcpListenPort final : public SimLine {
 public:
  TcpListenPort() = default;
  ~TcpListenPort() override { Close(); }
  TcpListenPort(const TcpListenPort&) = delete;
  TcpListenPort& operator=(const TcpListenPort&) = delete;

  // `host` a literal IPv4 or IPv6 address; `port` 0 for any free one. On
  // failure `error` holds the failing call and the OS reason.
  bool Listen(const std::string& host, uint16_t port, std::string& error);
  // The name a console opens: tcp://HOST:PORT.
  std::string Name() const;
  void Close();

  int Fd() const override { return client_; }
  int ListenFd() const override { return listener_; }
  bool Accept() override;
  bool Drop() override;
  int LineBaud() const override { return 0; }  // the network carries no rate
  void WaitDrained(int maxMs) const override;

 private:
  int listener_ = -1;
  int client_ = -1;
  std::string host_;
  uint16_t port_ = 0;
};

}  // namespace zelvan::sim
