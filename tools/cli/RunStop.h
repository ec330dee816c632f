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
  // Sleeps `ms`, returning as soon as a stop comes: a signal, or the port
  // lost, which makes `lostFd` readable.
  void Sleep(int ms, int lostFd);
  // Readable while a signal waits to be taken by Requested().
  int SignalFd() const { return signals_.Fd(); }
  // The output could not be written; `error` is the errno of the write.
  void OutputFailed(int error);
  bool OutputLost() const { return outputError_ != 0; }

  StopReason Reason() const { return reason_; }
  int Signal() const { return signals_.Taken(); }
  int OutputError() const { return outputError_ > 0 ? outputError_ : 0; }

 private:
  void Set(StopReason reason);
  bool RequestedOrLost();

  SignalWatch& signals_;
  std::function<bool()> portLost_;
  StopReason reason_ = StopReason::kNone;
  int outputError_ = 0;
};

}  // namespace zelvan::cli
