/*
 * Runs each transaction of a step through one retry loop, which also times the answer and
 * remembers how the line ended. The reads and writes differ just in the call they hand to that
 * loop. Answer times last until BeginStep clears them; the lost, unanswered and stopped flags stay
 * set for the object's life.
 */
#include "plan/StepLine.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace zelvan::plan {

Reply StepLine::Retry(const std::function<Reply()>& once) {
  Reply reply;
  LineEnd end = LineEnd::kUnanswered;
  int64_t firstWrittenMs = -1;
  // The first try is not a retry: retries_ of 2 allows three transactions. Silence and bad answers
  // are tried again; an answer, a lost port or a stop ends the loop.
  for (int transaction = 0; transaction <= retries_; ++transaction) {
    reply = once();
    end = LineEndOf(reply);
    if (firstWrittenMs < 0) firstWrittenMs = FirstWrittenMs(reply);
    if (end != LineEnd::kUnanswered && end != LineEnd::kBadAnswer) break;
  }
  const int64_t answeredAtMs = AnsweredAtMs(reply);
  if (end == LineEnd::kAnswered && answeredAtMs >= 0 && firstWrittenMs >= 0) {
    // Clamped at both ends, so the cast to 32 bits cannot wrap.
    const int64_t took = std::max<int64_t>(0, answeredAtMs - firstWrittenMs);
    answerMs_.push_back(static_cast<int32_t>(std::min<int64_t>(took, INT32_MAX)));
  }
  lost_ = lost_ || end == LineEnd::kLost;
  unanswered_ = unanswered_ || end == LineEnd::kUnanswered;
  stopped_ = stopped_ || end == LineEnd::kStopped;
  return reply;
}

Reply StepLine::Read(uint8_t cid2) {
  return Retry([&] { return line_.Read(address_, cid2); });
}

Reply StepLine::WriteSetpoint(uint8_t type, int16_t wholeUnits) {
  return Retry([&] { return line_.WriteSetpoint(address_, type, wholeUnits); });
}

Reply StepLine::WriteClock(const ModuleClock& clock) {
  return Retry([&] { return line_.WriteClock(address_, clock); });
}

Reply StepLine::SwitchPower(bool on) {
  return Retry([&] { return line_.SwitchPower(address_, on); });
}

bool StepLine::IsAnswerCheck(const ExpectationOutcome& check) {
  const std::string_view name = check.name;
  return name.size() >= 6 && name.substr(name.size() - 6) == "answer";
}

ExpectationOutcome StepLine::AnswerCheck(const Reply& reply, const char* what, const char* name) {
  const LineEnd end = LineEndOf(reply);
  ExpectationOutcome check{name, std::string(what) + " answered", LineEndName(end), Verdict::kPass};
  if (end == LineEnd::kAnswered) return check;
  // A stop says nothing about the unit, so it skips the check instead of failing it.
  check.verdict = end == LineEnd::kStopped ? Verdict::kSkipped : Verdict::kFail;
  if (end == LineEnd::kBadAnswer) check.measured += std::string(" (") + ResultName(LastResult(reply)) + ")";
  return check;
}

}  // namespace zelvan::plan
