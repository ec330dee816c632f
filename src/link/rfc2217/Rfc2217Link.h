// A serial device server reached by Telnet with the com-port option of
// RFC 2217 ("rfc2217://HOST:PORT"): on opening, the server's line is set
// to the rate given, 8 data bits, no parity, 1 stop bit; a server that
// refuses, sets something else or does not answer within the negotiation
// time fails the open. Afterwards 0xFF goes out doubled and the Telnet
// commands among what comes back are answered and taken out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/rfc2217/Rfc2217Session.h"
#include "link/rfc2217/TelnetReader.h"
#include "link/tcp/TcpLink.h"

namespace zelvan {

class Rfc2217Link final : public TcpLink {
 public:
  explicit Rfc2217Link(RxRingBuffer& rx, NetworkTimes times = {}) : TcpLink(rx, times) {}
  ~Rfc2217Link() override { Close(); }

 private:
  PortKind Kind() const override { return PortKind::kRfc2217; }
  OpenResult Handshake(int fd, int baudRate, int64_t deadlineMs) override;
  int32_t Decode(uint8_t* bytes, int32_t n) override;
  int WriteData(const uint8_t* bytes, int n, int64_t deadlineMs) override;
  // Reads one burst during the handshake and answers it: false when the
  // connection closed.
  bool ReadHandshake(int fd);
  OpenResult Outcome() const;

  // The reading side's: the handshake's, then the reading thread's.
  TelnetReader reader_;
  std::optional<Rfc2217Session> session_;
  std::vector<TelnetCommand> commands_;
  std::vector<uint8_t> reply_;
  int negotiateMs_ = 0;
  std::vector<uint8_t> escaped_;  // under the write lock
};

}  // namespace zelvan
