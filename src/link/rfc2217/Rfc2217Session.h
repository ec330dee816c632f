// The console's side of the Telnet conversation with an RFC 2217 server,
// without the socket: which options it asks for (binary both ways, so
// 0x0D and 0xFF pass as data; no go-aheads; the com-port option), how it
// answers the server's own requests, and the line settings it sends once
// the com-port option is agreed: the rate given, 8 data bits, no parity,
// 1 stop bit, no flow control. The server answers each setting with the
// value it now uses; the line is set when the four that matter came back
// as asked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/rfc2217/TelnetReader.h"

namespace zelvan {

class Rfc2217Session {
 public:
  enum class Stage {
    kAsking,    // the com-port option asked for, not yet agreed
    kSetting,   // agreed; the line settings sent, not all confirmed
    kSet,       // the server's line is as asked
    kRefused,   // the server will not do the com-port option
    kWrongRate, // the server set another rate
    kWrongLine, // the server set other data bits, parity or stop bits
  };

  explicit Rfc2217Session(int baudRate);

  // What opens the conversation.
  std::vector<uint8_t> Greeting() const;
  // One command from the server; what to send back is appended to `reply`.
  void Take(const TelnetCommand& command, std::vector<uint8_t>& reply);
  Stage State() const { return stage_; }
  // For kWrongRate and kWrongLine: what the server set.
  std::string Problem() const;

  // Data as Telnet carries it: each 0xFF doubled.
  static void Escape(const uint8_t* bytes, int n, std::vector<uint8_t>& out);

 private:
  enum class Side { kNo, kAsked, kYes };
  static constexpr int kOptions = 256;
  void TakeDo(uint8_t option, bool yes, std::vector<uint8_t>& reply);
  void TakeWill(uint8_t option, bool yes, std::vector<uint8_t>& reply);
  void TakeSub(const TelnetCommand& command);
  void AppendSettings(std::vector<uint8_t>& out) const;
  void Settle();

  int baudRate_;
  Stage stage_ = Stage::kAsking;
  std::array<Side, kOptions> ours_{};    // what we WILL do
  std::array<Side, kOptions> theirs_{};  // what we want the server to DO
  // The server's answers to the settings, -1 until each came.
  int64_t baudSet_ = -1;
  int dataSizeSet_ = -1;
  int paritySet_ = -1;
  int stopSizeSet_ = -1;
};

}  // namespace zelvan
