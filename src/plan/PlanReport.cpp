/*
 * Derives names, verdicts, totals and the exit status from a finished report, with
 * UnitReport::Passed as the one test of a unit that both the status and the totals use.
 */
#include "plan/PlanReport.h"

namespace zelvan::plan {

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass: return "PASS";
    case Verdict::kFail: return "FAIL";
    case Verdict::kSkipped: return "SKIP";
  }
  return "FAIL";
}

std::string UnitReport::Name() const { return line + ":" + std::to_string(address); }

// Skipped steps don't fail a unit, but an abort reason does, even when no step failed.
bool UnitReport::Passed() const {
  for (const StepOutcome& step : steps)
    if (step.verdict == Verdict::kFail) return false;
  return abortReason.empty();
}

// A port that did not open outranks a lost one, which outranks a failed unit: one line lost and
// another with failures gives 3, not 1.
int PlanExitStatus(const PlanReport& report) {
  bool lost = false;
  bool failed = false;
  for (const LineReport& line : report.lines) {
    if (line.openFailed) return kExitBadPlanOrPort;
    lost = lost || line.lost;
    for (const UnitReport& unit : line.units) failed = failed || !unit.Passed();
  }
  if (lost) return kExitPortLost;
  return failed ? kExitFailed : kExitPassed;
}

PlanTotals Totals(const PlanReport& report) {
  PlanTotals totals;
  for (const LineReport& line : report.lines) {
    for (const UnitReport& unit : line.units) {
      ++totals.units;
      if (unit.Passed()) ++totals.unitsPassed;
      for (const StepOutcome& step : unit.steps) {
        // Checks are counted one by one, so a step with two failed checks adds 2 to failures.
        for (const ExpectationOutcome& check : step.checks) {
          ++totals.checks;
          if (check.verdict == Verdict::kFail) ++totals.failures;
          if (check.verdict == Verdict::kSkipped) ++totals.skipped;
        }
      }
    }
  }
  return totals;
}

}  // namespace zelvan::plan
