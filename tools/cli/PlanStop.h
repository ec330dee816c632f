// How a test plan's run is stopped from outside: the first SIGINT or
// SIGTERM asks each unit to end after the step under way (its restores
// still run, the report is made); a second one stops at once, ending the
// transaction under way. A thread of its own takes the signals, as the
// plan's lines are busy on theirs.
#pragma once

#include <atomic>
#include <stop_token>
#include <thread>

#include "SignalWatch.h"
#include "WakeEvent.h"

namespace zelvan::cli {

class PlanStop {
 public:
  explicit PlanStop(SignalWatch& signals) : signals_(signals) {}
  ~PlanStop();  // ends the watching thread
  PlanStop(const PlanStop&) = delete;
  PlanStop& operator=(const PlanStop&) = delete;

  // Starts watching; false when no thread could be had.
  bool Start();

  std::stop_token Soft() const { return soft_.get_token(); }
  std::stop_token Hard() const { return hard_.get_token(); }
  // Readable once the soft stop came: a prompt waits on it and the terminal.
  int SoftFd() const { return softEvent_.Fd(); }
  // The first signal taken; 0 while none came.
  int Signal() const { return first_.load(); }

 private:
  void Watch();

  SignalWatch& signals_;
  std::stop_source soft_;
  std::stop_source hard_;
  WakeEvent softEvent_;
  WakeEvent quit_;
  std::atomic<int> first_{0};
  std::thread thread_;
};

}  // namespace zelvan::cli
