// A write step: the old value is read first (so it can be put back), the
// new one written, and a read-back must show it. With restore, the old value
// is kept for the end of the unit, whatever happens in between.
#pragma once

#include <optional>
#include <string>

#include "plan/Plan.h"
#include "plan/PlanReport.h"
#include "plan/RecordedValues.h"
#include "plan/StepLine.h"

namespace zelvan::plan {

struct PendingRestore {
  std::string step;
  WriteSpec old;           // the old value, as a write of it
  std::string oldText;     // as it was read
  int64_t readAtMs = 0;    // when it was read (the clock runs on meanwhile)
};

class WriteRunner {
 public:
  WriteRunner(StepLine& line, const RecordedValues& values) : line_(line), values_(values) {}

  // Fills `outcome`'s checks and verdict; `restore` gets the old value when
  // the step asks for it and the old value could be read.
  void Run(const WriteSpec& write, const std::string& step, StepOutcome& outcome,
           std::optional<PendingRestore>& restore);
  void Restore(const PendingRestore& restore, StepOutcome& outcome);

 private:
  // The command that reads back what `write` writes.
  static uint8_t ReadBackCommand(const WriteSpec& write);
  bool ReadOld(const WriteSpec& write, const std::string& step, StepOutcome& outcome,
               std::optional<PendingRestore>& restore);
  // Writes and reads back; `expected` is what the read-back must show.
  void WriteAndCheck(const WriteSpec& write, StepOutcome& outcome);
  Reply Send(const WriteSpec& write, ModuleClock& clockSent);
  ExpectationOutcome CheckReadBack(const WriteSpec& write, const ModuleClock& clockSent,
                                   int64_t sentAtMs, const ValueMap& values);

  StepLine& line_;
  const RecordedValues& values_;
};

}  // namespace zelvan::plan
