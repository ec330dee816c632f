/*
 * Runs one plan at a time on a background thread and publishes its progress for a window to copy.
 * Start resets the progress and launches Run, which adds each finished step and finally the
 * report; Ask blocks that thread until Confirm or a stop. The mutex guards progress_ and
 * confirmed_, and each change to the progress raises its version.
 */
#include "plan/PlanSession.h"

#include <system_error>

#include "console/ConsoleCore.h"
#include "plan/ConsolePlanLine.h"
#include "plan/PlanRunner.h"

namespace zelvan::plan {

PlanSession::~PlanSession() {
  // Both sources are triggered, where Stop uses only the first; the stop also wakes a waiting Ask,
  // so the join can finish.
  stop_.request_stop();
  cancel_.request_stop();
  if (thread_.joinable()) thread_.join();
}

bool PlanSession::Start(Plan plan, const std::string& port) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (progress_.running) return false;
  }
  // Assigning to a std::thread that is still joinable ends the program, so the old one is joined
  // first.
  if (thread_.joinable()) thread_.join();  // the run before, over already
  // A stop source cannot be reset once requested, so each run needs new ones.
  stop_ = std::stop_source();
  cancel_ = std::stop_source();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The version carries over the reset, so a window comparing versions doesn't mistake the new
    // run for one it has already shown.
    const uint64_t version = progress_.version;
    progress_ = PlanProgress{};
    progress_.version = version;
    progress_.running = true;
    Changed();
  }
  try {  // std::thread reports a refused thread only by throwing
    thread_ = std::thread(&PlanSession::Run, this, std::move(plan), port, stop_.get_token(),
                          cancel_.get_token());
  } catch (const std::system_error&) {
    const std::lock_guard<std::mutex> lock(mutex_);
    progress_.running = false;
    Changed();
    return false;
  }
  return true;
}

void PlanSession::Run(Plan plan, std::string port, std::stop_token stop, std::stop_token cancel) {
  // Keeps the first line's addresses but names the line by the open port; other lines are dropped.
  LineSettings line = plan.lines.empty() ? LineSettings{} : plan.lines.front();
  line.port = port;
  plan.lines = {line};
  PlanReport report;
  {
    ConsolePlanLine planLine(core_, port, stop, cancel);
    report = PlanRunner::Run(
        plan, {LineInput::Open(planLine)}, this,
        [this](const StepOutcome& step) {
          const std::lock_guard<std::mutex> lock(mutex_);
          progress_.steps.push_back(step);
          Changed();
        },
        stop);
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  progress_.report = std::move(report);
  progress_.finished = true;
  progress_.running = false;
  Changed();
}

void PlanSession::Changed() { ++progress_.version; }

void PlanSession::Stop() {
  stop_.request_stop();
  answered_.notify_all();
}

void PlanSession::Confirm() {
  const std::lock_guard<std::mutex> lock(mutex_);
  confirmed_ = true;
  answered_.notify_all();
}

bool PlanSession::Ask(const std::string& unit, const std::string& text) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Cleared so that a Confirm from before this prompt cannot answer it.
  confirmed_ = false;
  progress_.promptUnit = unit;
  progress_.promptText = text;
  Changed();
  // The wait returns the predicate's value, so a stop without a confirmation gives false.
  const bool confirmed = answered_.wait(lock, stop_.get_token(), [&] { return confirmed_; });
  progress_.promptUnit.clear();
  progress_.promptText.clear();
  Changed();
  return confirmed;
}

PlanProgress PlanSession::Snapshot() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

}  // namespace zelvan::plan
