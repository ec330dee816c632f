// Why a run of zelvan-cli ends before its command is done: SIGINT or
// SIGTERM, the port lost (the unit hung up, the adapter was pulled), or an
// output that can no longer be written. The first reason stays.
#pragma once

#include <functional>

#include "SignalWatch.h"

namespace zelvan::cli {

enum class StopReason { kNone, kSignal, kPortLost, kOutputFailed };

class RunStop {
 public:
  explicit RunStop(SignalWatch& signals) : signals_(signals) {}

  // `lost` tells whether the port has gone; looked at while waiting.
  void WatchPort(std::function<bool()> lost) { portLost_ = std::move(lost); }
  // True once a stop has come; looks for a signal and a lost port first.
  bool Requested();
  // The same without looking for a signal, for a look that a sleep in
  // SleepUntilWoken follows: its poll() sees a signal as soon.
  bool RequestedOrLost();
  // Sleeps `ms`, returning as soon as a stop comes.
  void Sleep(int ms);
  // Sleeps at most `ms`, until a signal comes or `wakeFd` is readable (the
  // caller reads it and looks again at what it waits for).
  void SleepUntilWoken(int ms, int wakeFd);
  // The output could not be written; `error` is the errno of the write.
  void OutputFailed(int error);
  bool OutputLost() const { return outputError_ != 0; }

  StopReason Reason() const { return reason_; }
  int Signal() const { return signals_.Taken(); }
  int OutputError() const { return outputError_ > 0 ? outputError_ : 0; }

 private:
  void Set(StopReason reason);

  SignalWatch& signals_;
  std::function<bool()> portLost_;
  StopReason reason_ = StopReason::kNone;
  int outputError_ = 0;
};

}  // namespace zelvan::cli
