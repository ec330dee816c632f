#include "plan/StepLine.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace zelvan::plan {

LineResult StepLine::Retry(const std::function<LineResult()>& once) {
  LineResult result;
  int64_t firstWrittenMs = -1;
  for (int transaction = 0; transaction <= retries_; ++transaction) {
    result = once();
    if (firstWrittenMs < 0) firstWrittenMs = result.firstWrittenMs;
    if (result.end != LineEnd::kUnanswered && result.end != LineEnd::kBadAnswer) break;
  }
  if (result.end == LineEnd::kAnswered && result.answeredAtMs >= 0 && firstWrittenMs >= 0) {
    const int64_t took = std::max<int64_t>(0, result.answeredAtMs - firstWrittenMs);
    answerMs_.push_back(static_cast<int32_t>(std::min<int64_t>(took, INT32_MAX)));
  }
  lost_ = lost_ || result.end == LineEnd::kLost;
  unanswered_ = unanswered_ || result.end == LineEnd::kUnanswered;
  stopped_ = stopped_ || result.end == LineEnd::kStopped;
  return result;
}

LineResult StepLine::Read(uint8_t cid2) {
  return Retry([&] { return line_.Read(address_, cid2); });
}

LineResult StepLine::WriteSetpoint(uint8_t type, int16_t wholeUnits) {
  return Retry([&] { return line_.WriteSetpoint(address_, type, wholeUnits); });
}

LineResult StepLine::WriteClock(const ModuleClock& clock) {
  return Retry([&] { return line_.WriteClock(address_, clock); });
}

LineResult StepLine::SwitchPower(bool on) {
  return Retry([&] { return line_.SwitchPower(address_, on); });
}

bool StepLine::IsAnswerCheck(const ExpectationOutcome& check) {
  const std::string_view name = check.name;
  return name.size() >= 6 && name.substr(name.size() - 6) == "answer";
}

ExpectationOutcome StepLine::AnswerCheck(const LineResult& result, const char* what,
                                         const char* name) {
  ExpectationOutcome check{name, std::string(what) + " answered", LineEndName(result.end),
                           Verdict::kPass};
  if (result.end == LineEnd::kAnswered) return check;
  check.verdict = result.end == LineEnd::kStopped ? Verdict::kSkipped : Verdict::kFail;
  if (result.end == LineEnd::kBadAnswer)
    check.measured += std::string(" (") + ResultName(result.result) + ")";
  return check;
}

}  // namespace zelvan::plan
