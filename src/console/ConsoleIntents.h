// What a window may ask of the console and read from it: the intents of its
// buttons and boxes, each returning at once or posting to the line worker,
// and the snapshots the standard subscribers keep. The window holds the
// console by this alone; the line, the link and the transaction stay
// behind it. ConsoleCore is the one implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/ConsoleView.h"
#include "console/PortOpenResult.h"
#include "console/PortState.h"
#include "console/StandardSubscribers.h"
#include "console/UnitAccess.h"
#include "util/UtcClock.h"

namespace zelvan {

class ConsoleCore;
class LineClock;

class ConsoleIntents : public UnitAccess {
 public:
  // A console showing itself on `view`, its lines stamped by `clock`, its
  // transactions waiting on `lineClock` (nullptr: the steady clock).
  static std::unique_ptr<ConsoleIntents> Make(ConsoleView& view, const UtcClock& clock,
                                              LineClock* lineClock = nullptr);

  // The line worker: `job` runs there after what was posted before; false
  // when the worker has no thread.
  virtual bool Post(std::function<void()> job) = 0;
  // The wait under way ends and nothing more is sent: the window closes.
  virtual void RequestStop() = 0;

  // The port; the open and the closes run on the worker (post them).
  virtual OpenResult OpenPort(const std::string& portName, int baudRate) = 0;
  virtual void ClosePort() = 0;
  virtual bool CloseLostPort() = 0;
  virtual void CutTransaction() = 0;
  virtual bool PortOpen() const = 0;
  virtual bool LinkLost() const = 0;
  virtual bool Away() const = 0;
  virtual void SetReconnect(bool on) = 0;
  // Where the port's life stands (its changes are records in the stream too).
  virtual PortState PortNow() const = 0;
  // The name the port was opened by (the device server's form included).
  virtual std::string OpenPortName() const = 0;
  virtual void SetListenOnly(bool on) = 0;
  virtual bool StartListening() = 0;

  virtual void SetAddress(uint8_t address) = 0;
  virtual void SetFastMode(bool on) = 0;
  virtual void ClearStats() = 0;

  virtual bool StartPolling() = 0;
  virtual void PausePolling() = 0;
  virtual void StopPolling() = 0;
  virtual bool PollingActive() const = 0;

  // The snapshots the console keeps (totals, logs, statistics, trends,
  // alarms, recording, publishing).
  virtual StandardSubscribers& Insights() = 0;
  // The core itself, for what runs on its worker (a plan session) and for
  // tests; a window asks nothing of it.
  virtual ConsoleCore& Core() = 0;
};

}  // namespace zelvan
