// The run as JUnit XML, the form Jenkins, GitLab and GitHub show: a test
// suite per unit, a test case per expectation, each failure with what was
// expected and what was measured. A port that could not be opened is a suite
// with one erroneous case.
#pragma once

#include <string>
#include <string_view>

#include "plan/PlanReport.h"

namespace zelvan::plan {

class JunitReport {
 public:
  static std::string Build(const PlanReport& report);
  // Text for an attribute or element: markup characters as entities,
  // characters XML cannot carry (controls, broken UTF-8) as U+FFFD.
  static std::string Escape(std::string_view text);

 private:
  static std::string Suite(const std::string& plan, const UnitReport& unit);
  static std::string OpenFailure(const std::string& plan, const LineReport& line);
  static std::string Case(const std::string& classname, const StepOutcome& step,
                          const ExpectationOutcome& check, int64_t timeMs);
};

}  // namespace zelvan::plan
