#include "plan/PlanLine.h"

namespace zelvan::plan {

const char* LineEndName(LineEnd end) {
  switch (end) {
    case LineEnd::kAnswered: return "answered";
    case LineEnd::kUnanswered: return "no answer";
    case LineEnd::kBadAnswer: return "bad answer";
    case LineEnd::kLost: return "port lost";
    case LineEnd::kStopped: return "stopped";
  }
  return "unknown";
}

}  // namespace zelvan::plan
