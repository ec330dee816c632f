// The report people read while a plan runs: a line per step (unit, step,
// PASS/FAIL, what was measured, time), then a summary line per unit. It goes
// to terminals, report.txt and the plan window alike, so every text from the
// unit or the plan file in it is escaped (TerminalText): no ESC or BEL of a
// unit's reaches whoever reads it.
#pragma once

#include <string>

#include "plan/PlanReport.h"

namespace zelvan::plan {

class PlanTable {
 public:
  static std::string Header();
  // One line, ended by "\n"; a failed step shows its first failed check.
  static std::string StepLine(const StepOutcome& step);
  // A line per unit, then the totals.
  static std::string Summary(const PlanReport& report);
  // What the step measured, in a few words.
  static std::string Measured(const StepOutcome& step);
  // All of it: every check that failed with what was expected, then why
  // the step failed or was skipped, or what it did.
  static std::string Details(const StepOutcome& step);
  // As StepLine, with Details in place of Measured: nothing cut.
  static std::string FullStepLine(const StepOutcome& step);
};

}  // namespace zelvan::plan
