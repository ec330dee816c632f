// Reads one [[step]] table into a Step: its kind, what it sends and what it
// expects. Every name is checked here, so a plan that reads is a plan that
// can run.
#pragma once

#include "plan/ExpectationReader.h"
#include "plan/Plan.h"
#include "plan/RecordedValues.h"
#include "plan/TomlFields.h"

namespace zelvan::plan {

class StepReader {
 public:
  StepReader(TomlFields& fields, const RecordedValues& values)
      : fields_(fields), values_(values), expectations_(fields, values) {}

  bool Read(const toml::table& table, bool stopOnFailDefault, Step& step);

 private:
  bool TakeKind(const toml::table& table, Step& step);
  bool TakeCommands(const toml::table& table, Step& step);
  bool ReadStep(const toml::table& table, Step& step);
  bool WriteStep(const toml::table& table, Step& step);
  bool Setpoint(const toml::table& table, WriteSpec& write);
  bool Clock(const toml::table& table, WriteSpec& write);
  bool Power(const toml::table& table, WriteSpec& write);
  bool WaitStep(const toml::table& table, Step& step);
  bool PromptStep(const toml::table& table, Step& step);

  TomlFields& fields_;
  const RecordedValues& values_;
  ExpectationReader expectations_;
};

}  // namespace zelvan::plan
