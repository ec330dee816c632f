/*
 * Turns one step table into a Step, or leaves the first error in the shared TomlFields and returns
 * false. Read takes the name and kind first, because the kind decides which reader handles the
 * remaining keys. Read steps and waits with a condition settle their command list before their
 * expectations, which are read against that list. Write steps pick one target and check its value
 * here. The Step is filled as reading goes on, so after a false return it may be half set.
 */
#include "plan/StepReader.h"

#include <array>
#include <string_view>

#include "protocol/ClockRange.h"
#include "protocol/CommandSet.h"
#include "util/HexText.h"

namespace zelvan::plan {

namespace {

struct KindName {
  std::string_view name;
  StepKind kind;
};
constexpr std::array<KindName, 5> kKinds{{{"read-info", StepKind::kReadInfo},
                                          {"read", StepKind::kRead},
                                          {"write", StepKind::kWrite},
                                          {"wait", StepKind::kWait},
                                          {"prompt", StepKind::kPrompt}}};

// The set-points 0x49 writes, by the recorded value that reads them back.
struct SetpointName {
  std::string_view value;
  uint8_t type;
};
constexpr std::array<SetpointName, 4> kSetpoints{{{"temp_setpoint_c", kTypeTempSetpoint},
                                                  {"temp_deviation_c", kTypeTempDeviation},
                                                  {"humidity_setpoint_pct", kTypeHumiditySetpoint},
                                                  {"humidity_deviation_pct", kTypeHumidityDeviation}}};

// "0x42", "42" or "poll"; false for anything else.
bool ParseReadCommand(const std::string& text, std::vector<uint8_t>& commands) {
  // "poll" stands for the whole poll cycle and is appended like a single command, so a list may
  // mix it with codes.
  if (text == "poll") {
    commands.insert(commands.end(), kPollCycle.begin(), kPollCycle.end());
    return true;
  }
  uint8_t cid2 = 0;
  if (!ReadHexByte(text, cid2)) return false;
  // A well-formed hex byte is not enough: a code outside the read commands is refused, so a read
  // step cannot send a write.
  if (!RecordedValues::IsReadCommand(cid2)) return false;
  commands.push_back(cid2);
  return true;
}

}  // namespace

bool StepReader::Read(const toml::table& table, bool stopOnFailDefault, Step& step) {
  step.line = static_cast<int>(table.source().begin.line);
  // The plan's default goes in first; the Bool call below replaces it if the step has its own
  // stop_on_fail.
  step.stopOnFail = stopOnFailDefault;
  // The name is read before the kind because TakeKind puts it in its own error text.
  if (!fields_.Require(table, "name", "a step") || !fields_.String(table, "name", step.name) ||
      !TakeKind(table, step) || !fields_.Bool(table, "stop_on_fail", step.stopOnFail))
    return false;
  switch (step.kind) {
    case StepKind::kReadInfo:
    case StepKind::kRead: return ReadStep(table, step);
    case StepKind::kWrite: return WriteStep(table, step);
    case StepKind::kWait: return WaitStep(table, step);
    case StepKind::kPrompt: return PromptStep(table, step);
  }
  return false;
}

bool StepReader::TakeKind(const toml::table& table, Step& step) {
  std::string kind;
  if (!fields_.Require(table, "kind", "step " + step.name) || !fields_.String(table, "kind", kind))
    return false;
  // Names are compared exactly, so "Read" is an unknown kind.
  for (const KindName& known : kKinds) {
    if (known.name != kind) continue;
    step.kind = known.kind;
    return true;
  }
  // The kind key is known to be present after Require, so its node can be used without a null
  // test.
  return fields_.Fail(PlanError::Kind::kUnknownStep, table.get("kind")->source(),
                      "unknown step kind " + kind +
                          " (the kinds are: read-info, read, write, wait, prompt)");
}

bool StepReader::TakeCommands(const toml::table& table, Step& step) {
  const toml::node* node = table.get("command");
  // Without a command key the step reads the whole poll cycle.
  if (node == nullptr) return ParseReadCommand("poll", step.commands);
  std::vector<const toml::node*> items;
  // A single value and a list take the same path from here on: "0x42" is handled as a list of one.
  if (const toml::array* list = node->as_array())
    for (const toml::node& item : *list) items.push_back(&item);
  else
    items.push_back(node);
  // Order and repeats are kept: a list of 0x43, 0x42, 0x43 sends three commands in that order.
  for (const toml::node* item : items) {
    const auto text = item->value<std::string>();
    if (!text || !ParseReadCommand(*text, step.commands))
      return fields_.Fail(PlanError::Kind::kBadValue, item->source(),
                          "command must be \"poll\" or a reading command: 0x42, 0x43, 0x47, "
                          "0x4D, 0x4F, 0x50, 0x51, 0x82 or 0x83");
  }
  // An empty list passes the loop above untouched, so it has to be refused here.
  return !step.commands.empty() ||
         fields_.Fail(PlanError::Kind::kBadValue, node->source(), "command lists no command");
}

bool StepReader::ReadStep(const toml::table& table, Step& step) {
  if (step.kind == StepKind::kReadInfo) {
    // A read-info step has a fixed command list and keeps the Step's own repeat.
    step.commands = {kGetProtocolVersion, kGetAddress, kGetMakerInfo};
  } else {
    int64_t repeat = 1;
    if (!TakeCommands(table, step) || !fields_.Int(table, "repeat", 1, 1000000, repeat)) return false;
    step.repeat = static_cast<int>(repeat);
  }
  // File order matters twice: the expectations are reported in the order they are stored, and the
  // first fault found is the one nearest the top of the step.
  for (const auto& [keyAt, nodeAt] : TomlFields::InFileOrder(table)) {
    const toml::key& key = *keyAt;
    const toml::node& node = *nodeAt;
    const std::string_view name = key.str();
    if (name == "name" || name == "kind" || name == "stop_on_fail") continue;
    // These two belong to read steps alone. In a read-info step they fall through and are judged
    // as value names.
    if (step.kind == StepKind::kRead && (name == "command" || name == "repeat")) continue;
    bool ok = true;
    if (name == "alarms") {
      ok = expectations_.Alarms(node, step.commands, step.expect);
    } else if (name == "max_answer_ms") {
      Expectation e;
      e.kind = Expectation::Kind::kMaxAnswerMs;
      double ms = 0;
      ok = fields_.Number(table, name, 0, 1e7, ms);
      e.number = ms;
      step.expect.push_back(e);
    } else {
      // Any key not handled above is taken as the name of a value to check, which is why this step
      // has no list of allowed keys.
      ok = expectations_.Value(name, node, key.source(), step.commands, step.expect);
    }
    if (!ok) return false;
  }
  return true;
}

bool StepReader::WriteStep(const toml::table& table, Step& step) {
  if (!fields_.Only(table, {"name", "kind", "stop_on_fail", "setpoint", "value", "clock",
                            "tolerance_s", "power", "restore"},
                    "a write step") ||
      !fields_.Bool(table, "restore", step.write.restore))
    return false;
  // Each contains call counts as 0 or 1, so setpoint with clock gives 2 and a step with no target
  // gives 0; both are refused.
  const int targets = table.contains("setpoint") + table.contains("clock") + table.contains("power");
  if (targets != 1)
    return fields_.Fail(PlanError::Kind::kMissing, table.source(),
                        "a write step needs one of setpoint, clock or power");
  if (table.contains("setpoint")) return Setpoint(table, step.write);
  if (table.contains("clock")) return Clock(table, step.write);
  return Power(table, step.write);
}

bool StepReader::Setpoint(const toml::table& table, WriteSpec& write) {
  write.target = WriteSpec::Target::kSetpoint;
  int64_t value = 0;
  if (!fields_.String(table, "setpoint", write.value) || !fields_.Require(table, "value", "a set-point write") ||
      !fields_.Int(table, "value", kSetpointMin, kSetpointMax, value))
    return false;
  // The range check above comes before this cast, so kSetpointMin and kSetpointMax must stay
  // within int16_t.
  write.wholeUnits = static_cast<int16_t>(value);
  for (const SetpointName& setpoint : kSetpoints) {
    if (setpoint.value != write.value) continue;
    write.parameterType = setpoint.type;
    return true;
  }
  const toml::source_region at = table.get("setpoint")->source();
  // Two faults are told apart: a name that is no value at all gets the list of values, while a
  // real value that cannot be written gets the list of set-points.
  if (!values_.Has(write.value))
    return fields_.Fail(PlanError::Kind::kUnknownValue, at,
                        "no value is named " + write.value + "; the values are: " + values_.NameList());
  return fields_.Fail(PlanError::Kind::kBadValue, at,
                      write.value + " cannot be written; the set-points are: temp_setpoint_c, "
                                    "temp_deviation_c, humidity_setpoint_pct, humidity_deviation_pct");
}

bool StepReader::Clock(const toml::table& table, WriteSpec& write) {
  write.target = WriteSpec::Target::kClock;
  // Starts from the spec's default, which Int leaves alone when tolerance_s is absent.
  int64_t tolerance = write.clockToleranceS;
  if (!fields_.Int(table, "tolerance_s", 0, 3600, tolerance)) return false;
  write.clockToleranceS = static_cast<int>(tolerance);
  // WriteStep calls this after finding the clock key, so the node is there. Power relies on the
  // same order.
  const toml::node& node = *table.get("clock");
  // A TOML date does not convert to a string, so it gives an empty optional here and goes on to
  // the date branch.
  if (node.value<std::string>() == std::optional<std::string>("now")) {
    write.clockNow = true;
    return true;
  }
  const toml::date_time* at = node.as_date_time() ? &node.as_date_time()->get() : nullptr;
  // A date and time with an offset, such as a trailing Z, is refused along with other types: the
  // write carries no zone.
  if (at == nullptr || at->offset)
    return fields_.Fail(PlanError::Kind::kBadValue, node.source(),
                        "clock must be \"now\" or a local date and time such as 2026-12-16T08:30:00");
  // The ranges set-clock takes: TOML allows years the unit's clock cannot hold.
  const ClockRange::Fields fields{at->date.year, at->date.month, at->date.day,
                                  at->time.hour, at->time.minute, at->time.second};
  // The index found picks the field at fault: with the order year, month, day, hour, minute,
  // second, an index of 3 reports the hour. A negative index means that the fields are in range.
  if (const int k = ClockRange::FirstOutOfRange(fields); k >= 0)
    return fields_.Fail(PlanError::Kind::kBadValue, node.source(),
                        "clock needs " + ClockRange::Need(static_cast<size_t>(k), fields[0], fields[1]) +
                            "; " + std::to_string(fields[static_cast<size_t>(k)]) +
                            " is outside that range");
  write.clock = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  return true;
}

bool StepReader::Power(const toml::table& table, WriteSpec& write) {
  write.target = WriteSpec::Target::kPower;
  const toml::node& node = *table.get("power");
  const auto text = node.value<std::string>();
  // The bare TOML values true and false are taken as well as "on" and "off".
  if (node.is_boolean()) write.powerOn = *node.value<bool>();
  else if (text == "on" || text == "off") write.powerOn = *text == "on";
  else return fields_.Fail(PlanError::Kind::kBadValue, node.source(), "power must be \"on\" or \"off\"");
  return true;
}

bool StepReader::WaitStep(const toml::table& table, Step& step) {
  if (!fields_.Only(table, {"name", "kind", "stop_on_fail", "seconds", "until", "timeout_s",
                            "interval_s", "command"},
                    "a wait step") ||
      !fields_.Number(table, "seconds", 0, 1e7, step.seconds) ||
      !fields_.Number(table, "timeout_s", 0, 1e7, step.timeoutS) ||
      !fields_.Number(table, "interval_s", 0.01, 1e6, step.intervalS))
    return false;
  const toml::node* until = table.get("until");
  // True when both keys are absent (true == true) or both present (false == false), so exactly one
  // of them gets past.
  if ((until == nullptr) == !table.contains("seconds"))
    return fields_.Fail(PlanError::Kind::kMissing, table.source(),
                        "a wait step needs seconds or until, not both");
  if (until == nullptr) return true;
  const toml::table* conditions = until->as_table();
  // An empty until would leave no expectations, and the runner would then treat the step as a
  // plain timed wait.
  if (conditions == nullptr || conditions->empty())
    return fields_.Fail(PlanError::Kind::kBadValue, until->source(),
                        "until must be a table of values and their conditions");
  // The commands must be known before the conditions, since each condition is read against them.
  if (!TakeCommands(table, step)) return false;
  for (const auto& [key, node] : TomlFields::InFileOrder(*conditions))
    if (!expectations_.Value(key->str(), *node, key->source(), step.commands, step.expect))
      return false;
  return true;
}

bool StepReader::PromptStep(const toml::table& table, Step& step) {
  return fields_.Only(table, {"name", "kind", "stop_on_fail", "text"}, "a prompt step") &&
         fields_.Require(table, "text", "a prompt step") && fields_.String(table, "text", step.text);
}

}  // namespace zelvan::plan
