// What a run found: for every line, every unit on it, every step and every
// expectation, what was expected and what was measured. The table, JUnit
// and JSON reports are all written from this one value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plan/Plan.h"

namespace zelvan::plan {

enum class Verdict : uint8_t { kPass, kFail, kSkipped };

const char* VerdictName(Verdict verdict);  // "PASS", "FAIL", "SKIP"

struct ExpectationOutcome {
  std::string name;  // the value or check, e.g. "indoor_temp_c", "answer"
  std::string expected;
  std::string measured;
  Verdict verdict = Verdict::kPass;
};

struct StepOutcome {
  std::string unit;  // "<line>:<address>"
  std::string line;  // the unit's line and address, apart
  uint8_t address = 0;
  std::string step;
  StepKind kind = StepKind::kRead;
  bool restore = false;  // a restore run at the end of the unit
  Verdict verdict = Verdict::kPass;
  int64_t durationMs = 0;
  std::vector<ExpectationOutcome> checks;  // never empty
  std::string note;  // why it failed or was skipped, or what it did
};

struct UnitReport {
  std::string line;
  uint8_t address = 0;
  std::vector<StepOutcome> steps;
  std::string abortReason;  // set when the unit's later steps could not run
  std::string Name() const;  // "<line>:<address>"
  bool Passed() const;       // every step passed or was skipped without a failure
};

struct LineReport {
  std::string name;
  bool openFailed = false;  // the port could not be opened: nothing ran
  std::string openError;
  bool lost = false;        // the port went away during the run
  std::vector<UnitReport> units;
};

struct PlanReport {
  std::string plan;  // the plan's name
  std::vector<LineReport> lines;
};

// The exit status of a run: 0 every unit passed, 1 any failed, 2 a bad
// plan or a port that could not be opened, 3 a port was lost.
inline constexpr int kExitPassed = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadPlanOrPort = 2;
inline constexpr int kExitPortLost = 3;
int PlanExitStatus(const PlanReport& report);

struct PlanTotals {
  int units = 0, unitsPassed = 0, checks = 0, failures = 0, skipped = 0;
};
PlanTotals Totals(const PlanReport& report);

}  // namespace zelvan::plan
