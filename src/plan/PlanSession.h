// A plan run in the background on the console's open port, for a window:
// a thread of its own runs the plan over the console's line worker (its
// transactions queue with the presses, and the console's logs show them),
// and the window takes a snapshot of how far it got on its own tick. A
// prompt step waits until the window says the operator confirmed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "plan/Plan.h"
#include "plan/PlanLine.h"
#include "plan/PlanReport.h"

namespace zelvan {
class ConsoleCore;  // named only: a window holding a session does not reach the line through it
}  // namespace zelvan

namespace zelvan::plan {

struct PlanProgress {
  bool running = false;
  uint64_t version = 0;  // changes whenever anything below does
  std::vector<StepOutcome> steps;  // the steps ended so far, in the order they ended
  std::string promptUnit;          // a prompt waiting for the operator, when not empty
  std::string promptText;
  bool finished = false;  // `report` holds the whole run
  PlanReport report;
};

class PlanSession final : private PlanPrompt {
 public:
  explicit PlanSession(ConsoleCore& core) : core_(core) {}
  // Stops the run hard and waits for its thread.
  ~PlanSession() override;
  PlanSession(const PlanSession&) = delete;
  PlanSession& operator=(const PlanSession&) = delete;

  // Runs the units of the plan's first line on the port already open, which
  // the report names `port`; the plan's own port and baud are not used.
  // False while a run is under way, or when no thread could be had.
  bool Start(Plan plan, const std::string& port);
  // Each unit ends after its step under way; its restores still run.
  void Stop();
  // The operator answered the prompt shown.
  void Confirm();
  PlanProgress Snapshot() const;

 private:
  void Run(Plan plan, std::string port, std::stop_token stop, std::stop_token cancel);
  void Changed();  // under mutex_
  bool Attached() const override { return true; }
  bool Ask(const std::string& unit, const std::string& text) override;

  ConsoleCore& core_;
  mutable std::mutex mutex_;
  std::condition_variable_any answered_;
  PlanProgress progress_;
  bool confirmed_ = false;
  std::stop_source stop_;
  std::stop_source cancel_;
  std::thread thread_;
};

}  // namespace zelvan::plan
