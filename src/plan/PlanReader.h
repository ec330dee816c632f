// Reads a test plan from its TOML file. Either the whole plan comes back or
// the first error, with its file, line and column; nothing is half read.
#pragma once

#include <cstddef>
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
  // The most a plan may be: far above any bench test, far below what would
  // weigh on the machine once read.
  static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
  static constexpr size_t kMaxSteps = 10000;
  static constexpr size_t kMaxLines = 64;

  // A regular file of at most kMaxBytes, opened without blocking; anything
  // else is refused with the file and the reason.
  static PlanReadResult ReadFile(const std::string& path);
  // `file` names the text in errors.
  static PlanReadResult ReadText(const std::string& text, const std::string& file);
};

}  // namespace zelvan::plan
