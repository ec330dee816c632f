// Reads the expectations of a step: a recorded value's name with what it
// must be, and the alarm checks. A name must be a recorded value, and one
// the step's commands decode (a value no command of the step reads would be
// checked against whatever an earlier step left).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plan/Plan.h"
#include "plan/RecordedValues.h"
#include "plan/TomlFields.h"

namespace zelvan::plan {

class ExpectationReader {
 public:
  ExpectationReader(TomlFields& fields, const RecordedValues& values)
      : fields_(fields), values_(values) {}

  // `name = 25`, `= "on"`, `= "V1.0"`, `= { min = 15, max = 35 }`,
  // `= { regex = "^V1" }`, `= { near = "temp_setpoint_c", within = 1 }`.
  bool Value(std::string_view name, const toml::node& node, const toml::source_region& keyAt,
             const std::vector<uint8_t>& commands, std::vector<Expectation>& out);
  // `alarms = "none"` or `alarms = { raised = [...], not_raised = [...] }`.
  bool Alarms(const toml::node& node, const std::vector<uint8_t>& commands,
              std::vector<Expectation>& out);

  // The name is a recorded value that one of `commands` decodes.
  bool ReadBy(std::string_view name, const toml::source_region& at,
              const std::vector<uint8_t>& commands);

 private:
  bool Known(std::string_view name, const toml::source_region& at);
  bool Numeric(std::string_view name) const;
  bool FromScalar(std::string_view name, const toml::node& node, Expectation& e);
  bool FromTable(std::string_view name, const toml::table& table, Expectation& e);
  bool AlarmList(const toml::table& table, std::string_view key, Expectation::Kind kind,
                 std::vector<Expectation>& out);

  TomlFields& fields_;
  const RecordedValues& values_;
};

}  // namespace zelvan::plan
