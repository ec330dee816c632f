// Reads a test plan from its TOML file. Either the whole plan comes back or
// the first error, with its file, line and column; nothing is half read.
#pragma once

#include <optional>
#include <string>

#include "plan/Plan.h"
#include "plan/PlanError.h"

namespace zelvan::plan {

struct PlanReadResult {
  Plan plan;
  std::optional<PlanError> error;
  bool Ok() const { return !error.has_value(); }
};

class PlanReader {
 public:
  static PlanReadResult ReadFile(const std::string& path);
  // `file` names the text in errors.
  static PlanReadResult ReadText(const std::string& text, const std::string& file);
};

}  // namespace zelvan::plan
