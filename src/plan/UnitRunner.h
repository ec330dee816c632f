// Runs a plan's steps for one unit (one address on one line), in order,
// then puts back what the unit's write steps asked to restore. A failed step
// fails the unit and the next step runs, unless the step stops on failure;
// a unit that stops answering, a lost port or a stop request ends the unit,
// and every step left is reported with that reason.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "plan/Plan.h"
#include "plan/PlanLine.h"
#include "plan/PlanReport.h"
#include "plan/RecordedValues.h"
#include "plan/StepLine.h"
#include "plan/WriteRunner.h"

namespace zelvan::plan {

// What every unit of a run shares.
struct RunContext {
  const Plan& plan;
  const RecordedValues& values;
  PlanPrompt* prompt = nullptr;      // none: prompts are skipped
  std::mutex* promptMutex = nullptr; // one operator for every line
  std::function<void(const StepOutcome&)> onStep;  // after each step, on the line's thread
  std::stop_token stop;
  std::function<void(const UnitReport&)> onUnit;  // after each unit, run or not, likewise
};

class UnitRunner {
 public:
  UnitRunner(const RunContext& context, PlanLine& line, uint8_t address);
  UnitReport Run();
  // The unit is not run: every step is reported with `reason`.
  UnitReport Skip(const std::string& reason, Verdict verdict);
  bool Lost() const { return line_.Lost(); }

 private:
  StepOutcome RunStep(const Step& step);
  void RunRead(const Step& step, StepOutcome& outcome);
  void RunWait(const Step& step, StepOutcome& outcome);
  void RunWaitUntil(const Step& step, StepOutcome& outcome);
  void RunPrompt(const Step& step, StepOutcome& outcome);
  // Reads `commands` in order; false (with the failed answer check added)
  // when one went unanswered.
  bool ReadValues(const std::vector<uint8_t>& commands, StepOutcome& outcome, ValueMap& values);
  std::vector<ExpectationOutcome> CheckAll(const Step& step, const ValueMap& values) const;
  UnitReport NewReport() const;
  StepOutcome NewOutcome(const std::string& step, StepKind kind) const;
  StepOutcome NotRun(const Step& step, Verdict verdict, const std::string& reason) const;
  // Why the unit cannot go on after `step`; empty when it can.
  std::string AbortReason(const Step& step) const;
  void RunRestores(UnitReport& report);
  // Makes a restore's write that a stop cut short a failure; true when so.
  static bool Unrestored(StepOutcome& outcome);
  void Add(UnitReport& report, StepOutcome outcome);

  const RunContext& context_;
  StepLine line_;
  WriteRunner writer_;
  std::string unit_;
  std::vector<PendingRestore> restores_;
};

}  // namespace zelvan::plan
