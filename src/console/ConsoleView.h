// What the console's view shows, as the core's view feed tells it. The
// window implements it, and so do the command-line console and the test
// doubles. Every call comes from the line worker (the zeros of a clear
// from the thread that clears), in the order things happened, and carries
// its values; none may wait for the thread that owns the view: the window
// keeps each as state it draws on its own tick, and returns. A view shows
// what it has room for: what it leaves out costs it nothing.
#pragma once

#include <cstdint>
#include <string>

#include "console/LogView.h"
#include "protocol/DeviceRecords.h"

namespace zelvan {

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;

  virtual void ShowStatus(const std::string& /*text*/) {}
  virtual void ShowSentCount(uint32_t /*n*/) {}
  virtual void ShowAnsweredCount(uint32_t /*n*/) {}
  virtual void ShowFailureCount(uint32_t /*n*/) {}
  virtual void ShowFailureRate(const std::string& /*text*/) {}
  virtual void EnableSendButton() {}

  virtual LogView& SendLog() = 0;
  virtual LogView& ReceiveLog() = 0;
  virtual LogView& FailRecord() = 0;

  // After a decoded answer, with the records as it left them; only open
  // windows are refreshed.
  virtual void RefreshAlarmWindow(const DeviceRecords& /*records*/) {}
  virtual void RefreshDataWindow(const DeviceRecords& /*records*/) {}

  // The port went away by itself (the unit hung up, the adapter was
  // pulled), told in the records' order: hand it on without waiting.
  virtual void LinkLost() {}
  // A lost port that was being tried again opened by its name: the
  // console carries on where it was.
  virtual void LinkBack() {}
};

}  // namespace zelvan
