// What a plan needs of a line to a unit, and no more: run one transaction
// at an address and answer with its reply (how it ended, its attempts with
// their times, the records as they stand after it); the host's clocks and a
// sleep. The console core adapts to it (one per open port); tests drive the
// runner with a fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/Reply.h"
#include "plan/Plan.h"
#include "protocol/DeviceRecords.h"
#include "protocol/ParseResult.h"
#include "util/UtcClock.h"

namespace zelvan::plan {

enum class LineEnd : uint8_t {
  kAnswered,    // a valid answer, decoded into `records`
  kUnanswered,  // no frame came in any attempt
  kBadAnswer,   // frames came, none valid
  kLost,        // the port went away; nothing more can be sent on it
  kStopped,     // the run was stopped while the transaction was under way
};

const char* LineEndName(LineEnd end);

// How the plan reads a line's reply (its attempts already judged by the
// line: an answer counts only when it is the request's own).
LineEnd LineEndOf(const Reply& reply);
// Of the last attempt; kNoFrame when none was made.
ParseResult LastResult(const Reply& reply);
// Line-clock milliseconds: the end of the first request's write, and the
// last byte of the answer taken (-1 when none). A step's answer time runs
// from the one to the other, across the attempts and retries between: a
// late answer to an earlier attempt looks like the last one's own, so it
// cannot pass for a quick one.
int64_t FirstWrittenMs(const Reply& reply);
int64_t AnsweredAtMs(const Reply& reply);
// The line's records after the transaction; empty when it kept none.
DeviceRecords RecordsOf(const Reply& reply);

class PlanLine {
 public:
  virtual ~PlanLine() = default;
  // The port's name, as the report shows it.
  virtual std::string Name() const = 0;
  // One of the reading commands, with the transaction's own attempts.
  virtual Reply Read(uint8_t address, uint8_t cid2) = 0;
  // 0x49 with one set-point, by its parameter type (0x82..0x85).
  virtual Reply WriteSetpoint(uint8_t address, uint8_t type, int16_t wholeUnits) = 0;
  // 0x4E with the fields as given.
  virtual Reply WriteClock(uint8_t address, const ModuleClock& clock) = 0;
  // 0x45 on or off.
  virtual Reply SwitchPower(uint8_t address, bool on) = 0;
  // Milliseconds of a monotonic clock, for step times and waits.
  virtual int64_t SteadyMs() = 0;
  // The host's time, for writing the module clock "now".
  virtual UtcTime UtcNow() = 0;
  // Returns after `ms`, or sooner when the run is stopped.
  virtual void Sleep(int64_t ms) = 0;
};

// The operator's side of a prompt step.
class PlanPrompt {
 public:
  virtual ~PlanPrompt() = default;
  // False when nobody can answer (no terminal): prompts are then skipped.
  virtual bool Attached() const = 0;
  // Shows `text` for `unit` and returns once the operator confirmed (true),
  // or the run was stopped meanwhile (false).
  virtual bool Ask(const std::string& unit, const std::string& text) = 0;
};

}  // namespace zelvan::plan
