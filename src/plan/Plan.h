// A test plan as read from its file: where to run it and the steps every
// unit goes through, in order. Plain values; PlanReader makes them and
// checks every name before anything is sent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace zelvan::plan {

// One check on what a step measured.
struct Expectation {
  enum class Kind : uint8_t {
    kText,         // a recorded value's text equals `text`
    kNumber,       // a number equals `number` (within the field's resolution)
    kRange,        // min <= value <= max, either end optional
    kOnOff,        // non-zero is on
    kRegex,        // the value's text matches `text` (ECMAScript)
    kNear,         // within `number` of the value named by `text`
    kAlarmsNone,   // no alarm raised
    kAlarmRaised,  // the alarm `value` is raised
    kAlarmNotRaised,
    kMaxAnswerMs,  // every answer of the step came within `number` ms
  };

  Kind kind = Kind::kText;
  std::string value;  // a recorded value's name; empty for kAlarmsNone and kMaxAnswerMs
  std::string text;
  double number = 0;
  std::optional<double> min, max;
  bool on = false;
  std::shared_ptr<const std::regex> regex;  // kRegex, compiled once
};

// The module clock as the unit keeps it (the console's local time).
struct ModuleClock {
  int32_t year = 2012, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct WriteSpec {
  enum class Target : uint8_t { kSetpoint, kClock, kPower };
  Target target = Target::kSetpoint;
  std::string value;          // kSetpoint: the recorded value read back
  uint8_t parameterType = 0;  // kSetpoint: 0x82..0x85
  int16_t wholeUnits = 0;     // kSetpoint: the value sent, in whole units
  bool clockNow = false;      // kClock: the host's time when the step runs
  ModuleClock clock;          // kClock, unless clockNow
  int clockToleranceS = 2;    // kClock: read-back drift allowed
  bool powerOn = true;        // kPower
  bool restore = false;       // put the old value back when the unit is done
};

enum class StepKind : uint8_t { kReadInfo, kRead, kWrite, kWait, kPrompt };

struct Step {
  std::string name;
  StepKind kind = StepKind::kRead;
  int line = 0;  // where the step starts in the plan file
  std::vector<uint8_t> commands;  // read, read-info, wait-until: read in this order
  int repeat = 1;
  std::vector<Expectation> expect;  // read, read-info, wait-until (its condition)
  WriteSpec write;
  double seconds = 0;      // wait: a plain wait when no condition
  double timeoutS = 60;    // wait until: give up after
  double intervalS = 5;    // wait until: between two reads
  std::string text;        // prompt
  bool stopOnFail = false;
};

struct LineSettings {
  std::string port;
  int baud = 9600;
  std::vector<uint8_t> addresses{1};
};

struct PlanSettings {
  std::string name;   // the report's title; the file's name when absent
  bool fast = false;  // each wait ends at the first whole frame
  int retries = 0;    // transactions per step beyond the first, each of four attempts
  bool stopOnFail = false;  // the default of every step
};

struct Plan {
  std::string file;
  PlanSettings settings;
  std::vector<LineSettings> lines;  // never empty once read
  std::vector<Step> steps;
};

const char* StepKindName(StepKind kind);

// The command line's say over the file: ports given there replace the
// plan's lines (each keeping the first line's baud and addresses), and
// addresses given there replace every line's.
void OverrideLines(Plan& plan, const std::vector<std::string>& ports,
                   const std::vector<uint8_t>& addresses);

}  // namespace zelvan::plan
