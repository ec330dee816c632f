// The run as one JSON document: the plan's name, its exit status, the
// totals, and every line, unit, step and expectation with what was expected
// and measured.
#pragma once

#include <string>

#include "plan/PlanReport.h"

namespace zelvan::plan {

class PlanJson {
 public:
  // `members`: more of the top object as its caller writes them
  // (`"mqtt": [...]`), after the plan's own; none when empty.
  static std::string Build(const PlanReport& report, const std::string& members = {});
  // One finished step, or one unit's verdict, as a message of its own
  // (published on the unit's plan topic): {"type": "step" | "unit", "plan", "unit", ...}.
  static std::string StepMessage(const std::string& plan, const StepOutcome& step);
  static std::string UnitMessage(const std::string& plan, const UnitReport& unit);

 private:
  static std::string Line(const LineReport& line);
  static std::string Unit(const UnitReport& unit);
  static std::string Step(const StepOutcome& step);
  static std::string Check(const ExpectationOutcome& check);
};

}  // namespace zelvan::plan
