#include "link/tcp/TcpLink.h"

#include <sys/socket.h>
#include <unistd.h>

#include "link/tcp/TcpConnector.h"
#include "util/SteadyMs.h"

namespace zelvan {

OpenResult TcpLink::OpenLine(const std::string& portName, int baudRate) {
  const ParsedPortName parsed = PortName::Parse(portName);
  if (!parsed.result.Opened()) return parsed.result;
  if (parsed.address.kind != Kind()) {
    return {OpenError::kBadAddress, portName + ": not a name for this kind of port"};
  }
  // Refused before connecting: a server would only be asked for nonsense.
  if (baudRate <= 0) {
    return {OpenError::kBadRate, portName + ": baud rate " + std::to_string(baudRate) + " refused"};
  }
  const Connection c =
      TcpConnector::Connect(parsed.address.host, parsed.address.port, SteadyMs() + times_.connectMs, CancelFd());
  if (!c.result.Opened()) return c.result;
  const OpenResult shaken = Handshake(c.fd, baudRate, SteadyMs() + times_.negotiateMs);
  if (!shaken.Opened()) {
    ::close(c.fd);
    return shaken;
  }
  SetRate(baudRate);
  return Start(c.fd);
}

// A server gone meanwhile makes this fail with EPIPE, not kill us.
ssize_t TcpLink::SendSome(int fd, const uint8_t* bytes, size_t n) {
  return ::send(fd, bytes, n, MSG_NOSIGNAL);
}

}  // namespace zelvan
