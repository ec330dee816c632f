// The console's controls as the core sees them. The window implements it
// (carrying calls from other threads over to its own thread and waiting
// for them), and so do the command-line console and the test doubles.
// Every call may come from the poll thread while a transaction runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "serial/RxRingBuffer.h"
#include "transaction/LogView.h"

namespace zelvan {

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;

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

  // After a decoded answer; only open windows are refreshed.
  virtual void RefreshAlarmWindow() = 0;
  virtual void RefreshDataWindow() = 0;

  // The port went away by itself (the unit hung up, the adapter was
  // pulled). Called on the receive thread: hand it on without waiting.
  virtual void LinkLost() {}

  // The transaction's wait for its answer, on whichever thread runs it.
  virtual void Wait(int ms) = 0;
  // Fast mode's wait: as Wait, but over as soon as `rx` holds a whole
  // frame. By default the calling thread sleeps on the buffer itself.
  virtual void WaitForFrame(int ms, RxRingBuffer& rx) {
    rx.WaitForFrame(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
  }
  // True when the view is being stopped: a transaction under way makes no
  // further attempt (a view whose Wait returns early on a stop says so).
  virtual bool StopRequested() { return false; }
  // Called over and over by a thread that waits for the transaction gate
  // or for the poll thread: the window runs the calls queued for it here.
  virtual void ServePending() {}
};

}  // namespace zelvan
