/*
 * Formats a plan error as one line of text and gives each kind of error a fixed name.
 */
#include "plan/PlanError.h"

namespace zelvan::plan {

std::string PlanError::Text() const {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line) + ":" + std::to_string(column);
  return text + ": " + message;
}

const char* PlanErrorName(PlanError::Kind kind) {
  switch (kind) {
    case PlanError::Kind::kCannotRead: return "cannot_read";
    case PlanError::Kind::kSyntax: return "syntax";
    case PlanError::Kind::kUnknownStep: return "unknown_step";
    case PlanError::Kind::kUnknownValue: return "unknown_value";
    case PlanError::Kind::kUnknownKey: return "unknown_key";
    case PlanError::Kind::kBadValue: return "bad_value";
    case PlanError::Kind::kMissing: return "missing";
  }
  return "unknown";
}

}  // namespace zelvan::plan
