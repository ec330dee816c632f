// A serial device server reached by raw TCP ("tcp://HOST:PORT", also
// "socket://HOST:PORT"): the server passes the bytes to and from its line
// as they are. The line's rate is the server's business; the rate given
// to Open is what the waits are reckoned from.
#pragma once

#include <cstdint>
#include <string>

#include "link/DescriptorLink.h"
#include "link/PortName.h"

namespace zelvan {

// How long opening a network port may take: a dead host or a server that
// never answers is reported, not waited on for ever.
struct NetworkTimes {
  int connectMs = 5000;    // the name looked up and the connection made
  int negotiateMs = 3000;  // the server's line set (RFC 2217)
};

class TcpLink : public DescriptorLink {
 public:
  explicit TcpLink(RxRingBuffer& rx, NetworkTimes times = {}) : DescriptorLink(rx), times_(times) {}
  ~TcpLink() override { Close(); }

 protected:
  OpenResult OpenLine(const std::string& portName, int baudRate) override;
  // The kind of name this link opens.
  virtual PortKind Kind() const { return PortKind::kTcp; }
  // What the kind does on the new connection before it carries the line's
  // bytes; raw TCP does nothing.
  virtual OpenResult Handshake(int /*fd*/, int /*baudRate*/, int64_t /*deadlineMs*/) { return {}; }
  ssize_t SendSome(int fd, const uint8_t* bytes, size_t n) override;
  const NetworkTimes& Times() const { return times_; }

 private:
  NetworkTimes times_;
};

}  // namespace zelvan
