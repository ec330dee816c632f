// The console's controls as the core sees them. The window implements it,
// and so do the command-line console and the test doubles. Every call
// comes from the line worker, in the order things happened, and carries
// its values; none may wait for the thread that owns the view (the window
// keeps each as state it shows at its own pace, and returns).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "protocol/DeviceRecords.h"
#include "link/Link.h"
#include "console/LogView.h"

namespace zelvan {

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;

  // The boxes as they now read; a window answers from what it last saw.
  virtual std::string ReadAddressText() = 0;  // address box
  virtual std::string ReadPortName() = 0;     // port box
  virtual std::string ReadBaudText() = 0;     // baud box

  virtual void ShowStatus(const std::string& text) = 0;
  virtual void ShowSentCount(uint32_t n) = 0;
  virtual void ShowAnsweredCount(uint32_t n) = 0;
  virtual void ShowFailureCount(uint32_t n) = 0;
  virtual void ShowFailureRate(const std::string& text) = 0;
  virtual void EnableSendButton() = 0;

  virtual LogView& SendLog() = 0;
  virtual LogView& ReceiveLog() = 0;
  virtual LogView& FailRecord() = 0;

  // After a decoded answer, with the records as it left them; only open
  // windows are refreshed.
  virtual void RefreshAlarmWindow(const DeviceRecords& records) = 0;
  virtual void RefreshDataWindow(const DeviceRecords& records) = 0;

  // The port went away by itself (the unit hung up, the adapter was
  // pulled). Called on the receive thread: hand it on without waiting.
  virtual void LinkLost() {}

  // The transaction's wait for its answer, on the line worker.
  virtual void Wait(int ms) = 0;
  // Fast mode's wait: as Wait, but over as soon as the line's received
  // bytes hold a whole frame. By default the link's own wait.
  virtual void WaitForFrame(int ms, Link& link) {
    link.WaitForFrame(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
  }
  // Fast mode's quiet-line guard before a request: over at the first byte
  // that comes, or after `ms`; a stop ends it as it ends the other waits.
  // By default the link's own wait.
  virtual void WaitForBytes(int ms, Link& link) {
    link.WaitForBytes(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
  }
  // True when the view is being stopped: a transaction under way makes no
  // further attempt (a view whose Wait returns early on a stop says so).
  virtual bool StopRequested() { return false; }
};

}  // namespace zelvan
