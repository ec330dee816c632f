// What a request asks of the unit, whoever makes it (a press, a
// sub-window's write, the command-line console, a plan step): the codes to
// send, how many attempts each may take and how long each waits, the
// values a write sends, and whether only the request's own answer counts.
// A plain value: made where the request is made, carried out on the line
// worker (ConsoleCore::Submit).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "protocol/DeviceRecords.h"

namespace zelvan {

class Command {
 public:
  // The module clock as typed: sent as it is, unchecked.
  struct ClockFields {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  };

  // One transaction of `cid2`, with every attempt it may make.
  static Command Read(uint8_t cid2);
  // A single attempt waiting at most `waitMs` (shortened by fast mode).
  static Command Probe(uint8_t cid2, int waitMs);
  // The send button: the command of list index `index`; no item selected
  // (out of the list) sends nothing.
  static Command ListItem(int index);
  // 0x4D, 0x4F, 0x50, 0x51 in turn, stopping at the first unanswered.
  static Command ReadParametersAndVersion();
  // One of the four set-points, by its parameter type (0x82..0x85).
  static Command Setpoint(uint8_t type, int16_t value);
  static Command Clock(const ClockFields& clock);
  static Command Power(bool on);

  // To `address` whatever the address box says, and only the request's own
  // answer counts: from that address, fitting the command, with nothing
  // left on the line from before (a test plan's care).
  Command& To(uint8_t address);
  // The reply carries the records as the request left them.
  Command& KeepRecords();

  // Sent in turn; empty: nothing to send.
  const std::vector<uint8_t>& Codes() const { return codes_; }
  int Attempts() const { return attempts_; }
  int WaitMs() const { return waitMs_; }  // 0: the rate's own wait
  std::optional<uint8_t> OwnAddress() const { return own_; }
  bool KeepsRecords() const { return keepRecords_; }
  bool HasValues() const { return static_cast<bool>(edit_); }
  // The values a write sends, put into the records just before it is sent,
  // so a write queued behind another sends its own.
  void Apply(DeviceRecords& records) const;

 private:
  using Edit = std::function<void(DeviceRecords&)>;
  Command(std::vector<uint8_t> codes, int attempts, int waitMs, Edit edit);

  std::vector<uint8_t> codes_;
  int attempts_ = 0;
  int waitMs_ = 0;
  Edit edit_;
  std::optional<uint8_t> own_;
  bool keepRecords_ = false;
};

}  // namespace zelvan
