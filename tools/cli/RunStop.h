// Why a run of zelvan-cli ends before its command is done: SIGINT or
// SIGTERM, the port lost (the unit hung up, the adapter was pulled), or an
// output that can no longer be written. The first reason stays. Each is
// handed on at once to whatever must stop (the console core), from the
// thread that learns of it: a thread of this class's own for the signals,
// the output's writer for a failed write.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "SignalWatch.h"
#include "WakeEvent.h"

namespace zelvan::cli {

enum class StopReason { kNone, kSignal, kPortLost, kOutputFailed };

class RunStop {
 public:
  explicit RunStop(SignalWatch& signals) : signals_(signals) {}
  ~RunStop();  // ends the watching thread
  RunStop(const RunStop&) = delete;
  RunStop& operator=(const RunStop&) = delete;

  // `lost` tells whether the port has gone; looked at by Requested().
  void WatchPort(std::function<bool()> lost);
  // Starts watching for SIGINT and SIGTERM on a thread of its own; each
  // stop, from whichever thread, is then told to `stop`. Once only.
  void Start(std::function<void()> stop);
  // True once a stop has come; looks for a lost port first.
  bool Requested();
  // The output could not be written; `error` is the errno of the write.
  void OutputFailed(int error);
  bool OutputLost() const { return outputError_.load() != 0; }

  StopReason Reason() const;
  int Signal() const { return signal_.load(); }
  int OutputError() const { return outputError_.load() > 0 ? outputError_.load() : 0; }

 private:
  void Set(StopReason reason);
  void Watch();

  SignalWatch& signals_;
  mutable std::mutex mutex_;  // reason_, portLost_, onStop_
  std::function<bool()> portLost_;
  std::function<void()> onStop_;
  StopReason reason_ = StopReason::kNone;
  std::atomic<int> signal_{0};
  std::atomic<int> outputError_{0};
  WakeEvent end_;
  std::thread watcher_;
};

}  // namespace zelvan::cli
