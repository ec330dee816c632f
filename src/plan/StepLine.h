// A plan's view of one unit on its line during a step: each transaction is
// retried as the plan's settings say, its answer times are gathered for the
// step, and how the line ended is kept (a unit that stopped answering or a
// port that went away ends the unit's run).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "plan/PlanLine.h"
#include "plan/PlanReport.h"

namespace zelvan::plan {

class StepLine {
 public:
  StepLine(PlanLine& line, uint8_t address, int retries)
      : line_(line), address_(address), retries_(retries) {}

  Reply Read(uint8_t cid2);
  Reply WriteSetpoint(uint8_t type, int16_t wholeUnits);
  Reply WriteClock(const ModuleClock& clock);
  Reply SwitchPower(bool on);

  PlanLine& Line() const { return line_; }
  uint8_t Address() const { return address_; }

  // The step's answer times, one per answered transaction: from its first
  // request to the answer it took, across every attempt and retry between.
  const std::vector<int32_t>& AnswerTimes() const { return answerMs_; }
  void BeginStep() { answerMs_.clear(); }
  bool Lost() const { return lost_; }
  bool Unanswered() const { return unanswered_; }
  bool Stopped() const { return stopped_; }

  // The check of a transaction, `name` ("answer", "write answer"...):
  // answered, or how it failed.
  static ExpectationOutcome AnswerCheck(const Reply& reply, const char* what,
                                        const char* name = "answer");
  // Whether a check is one of those, rather than a measurement.
  static bool IsAnswerCheck(const ExpectationOutcome& check);

 private:
  Reply Retry(const std::function<Reply()>& once);

  PlanLine& line_;
  uint8_t address_;
  int retries_;
  std::vector<int32_t> answerMs_;
  bool lost_ = false;
  bool unanswered_ = false;
  bool stopped_ = false;
};

}  // namespace zelvan::plan
