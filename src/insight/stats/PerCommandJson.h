// The per-command figures as JSON, for `zelvan-cli --json` under its
// "perCommand" key.
#pragma once

#include <string>

#include "insight/stats/CommandStats.h"

namespace zelvan {

// {"commands": [{"command": "0x42", "transactions": 3, "attempts": 4,
//   "answered": 2, "failed": {"noAnswer": 1, "incomplete": 0, "lateOrForeign": 0,
//   "lineNeverQuiet": 0, "checksum": 0, "malformed": 0, "mismatch": 0, "returnCode": {"0x04": 1}},
//   "lateAnswers": 0, "drops": 0,
//   "answerMs": {"count": 2, "min": 40, "mean": 42.5, "p95": 45, "max": 45}}, ...],
//  "total": {...the same without "command"...}}
// "returnCode" lists each RTN seen; "answerMs" is null while no time was taken.
std::string PerCommandJson(const CommandStatsSnapshot& snapshot);

}  // namespace zelvan
