// Holds one expectation against the values a step measured: the words for
// what was expected and what was found, and whether it held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plan/Plan.h"
#include "plan/PlanReport.h"
#include "plan/RecordedValues.h"

namespace zelvan::plan {

class ExpectationCheck {
 public:
  // `answerMs`: the answer times of the step's transactions.
  static ExpectationOutcome Check(const Expectation& expectation, const ValueMap& values,
                                  const std::vector<int32_t>& answerMs);
  // "15 .. 35", "on", "matches ^V1", "none raised", "<= 300 ms".
  static std::string Expected(const Expectation& expectation);
  // A number as people write it: 25, 25.5, -0.1.
  static std::string NumberText(double value);
  // True when `text` is `number` at the field's resolution (25 is "25.0").
  static bool SameAtResolution(const std::string& text, double number);

 private:
  static ExpectationOutcome CheckValue(const Expectation& e, const ValueMap& values);
  static ExpectationOutcome CheckAlarms(const Expectation& e, const ValueMap& values);
  static ExpectationOutcome CheckAnswerTime(const Expectation& e,
                                            const std::vector<int32_t>& answerMs);
};

}  // namespace zelvan::plan
