// The run as one JSON document: the plan's name, its exit status, the
// totals, and every line, unit, step and expectation with what was expected
// and measured.
#pragma once

#include <string>

#include "plan/PlanReport.h"

namespace zelvan::plan {

class PlanJson {
 public:
  static std::string Build(const PlanReport& report);

 private:
  static std::string Line(const LineReport& line);
  static std::string Unit(const UnitReport& unit);
  static std::string Step(const StepOutcome& step);
  static std::string Check(const ExpectationOutcome& check);
};

}  // namespace zelvan::plan
