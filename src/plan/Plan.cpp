/*
 * Names the step kinds and applies ports and addresses from the command line to a plan already
 * read. OverrideLines changes the plan in place, ports first, so that the addresses then reach the
 * new lines as well.
 */
#include "plan/Plan.h"

namespace zelvan::plan {

const char* StepKindName(StepKind kind) {
  switch (kind) {
    case StepKind::kReadInfo: return "read-info";
    case StepKind::kRead: return "read";
    case StepKind::kWrite: return "write";
    case StepKind::kWait: return "wait";
    case StepKind::kPrompt: return "prompt";
  }
  return "unknown";
}

void OverrideLines(Plan& plan, const std::vector<std::string>& ports,
                   const std::vector<uint8_t>& addresses) {
  if (!ports.empty()) {
    // This must be a copy, since clear destroys the line it comes from; a plan without lines falls
    // back to the defaults.
    const LineSettings first = plan.lines.empty() ? LineSettings{} : plan.lines.front();
    plan.lines.clear();
    for (const std::string& port : ports) {
      LineSettings line = first;
      line.port = port;
      plan.lines.push_back(line);
    }
  }
  if (!addresses.empty())
    for (LineSettings& line : plan.lines) line.addresses = addresses;
}

}  // namespace zelvan::plan
