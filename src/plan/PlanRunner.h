// Runs a plan: the units of one line one after the other, the lines in
// parallel, one thread each, every line over its own PlanLine. The report
// keeps lines and units apart; each finished step is also handed to
// `onStep` as it happens, and each finished unit to `onUnit` (one call at a
// time, whichever line it came from).
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "plan/Plan.h"
#include "plan/PlanLine.h"
#include "plan/PlanReport.h"

namespace zelvan::plan {

// A line of the plan as the caller could open it.
struct LineInput {
  static LineInput Open(PlanLine& line) { return {&line, {}, {}}; }
  static LineInput NotOpened(std::string port, std::string error) {
    return {nullptr, std::move(port), std::move(error)};
  }

  PlanLine* line = nullptr;  // null: the port could not be opened
  std::string name;          // the port, as the report names it when not open
  std::string openError;
};

class PlanRunner {
 public:
  using StepCallback = std::function<void(const StepOutcome&)>;
  using UnitCallback = std::function<void(const UnitReport&)>;

  // `lines` in the plan's line order. `prompt` may be null (prompts are
  // then skipped); a stop request ends each unit at its next step, after
  // which restores still run. `onUnit` hears each unit's report once its
  // last step (or restore) is done, in the same way as `onStep`.
  static PlanReport Run(const Plan& plan, const std::vector<LineInput>& lines, PlanPrompt* prompt,
                        StepCallback onStep, std::stop_token stop = {}, UnitCallback onUnit = {});
};

}  // namespace zelvan::plan
