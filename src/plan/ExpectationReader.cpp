/*
 * Turns the TOML nodes of a step's expectations into entries appended to the caller's list,
 * reporting a bad name or value through the shared fields with its place in the file. Value
 * confirms the name with ReadBy, lets FromScalar or FromTable choose the kind, then checks that
 * the kind suits the value. Alarms makes the same name check and passes its lists to AlarmList. A
 * false from one method is passed straight up, so reading stops at the first error.
 */
#include "plan/ExpectationReader.h"
#include "util/HexText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvan::plan {

namespace {

using Kind = Expectation::Kind;

}  // namespace

bool ExpectationReader::Known(std::string_view name, const toml::source_region& at) {
  if (values_.Has(name)) return true;
  return fields_.Fail(PlanError::Kind::kUnknownValue, at,
                      "no value is named " + std::string(name) +
                          "; the values are: " + values_.NameList());
}

// Two different mistakes get different errors: a name that does not exist fails in Known, and a
// real name that this step does not decode fails below with the commands that would read it.
bool ExpectationReader::ReadBy(std::string_view name, const toml::source_region& at,
                               const std::vector<uint8_t>& commands) {
  if (!Known(name, at)) return false;
  for (const uint8_t cid2 : commands) {
    const std::vector<std::string>& decoded = values_.DecodedBy(cid2);
    if (std::find(decoded.begin(), decoded.end(), name) != decoded.end()) return true;
  }
  std::string readers;
  for (const uint8_t cid2 : values_.ReadersOf(name))
    readers += (readers.empty() ? "" : ", ") + HexByteText(cid2);
  return fields_.Fail(PlanError::Kind::kBadValue, at,
                      std::string(name) + " is not read by this step's commands; it is read by " +
                          (readers.empty() ? std::string("no command") : readers));
}

// Decides from the text the value has when built from empty device records: if that parses as a
// number, the value counts as numeric. This lets the type be checked while the plan is read,
// before there is an answer to look at.
bool ExpectationReader::Numeric(std::string_view name) const {
  double number = 0;
  const ValueMap fresh = values_.Of(DeviceRecords{});
  const auto found = fresh.find(name);
  return found != fresh.end() && RecordedValues::Number(found->second, number);
}

bool ExpectationReader::Value(std::string_view name, const toml::node& node,
                              const toml::source_region& keyAt,
                              const std::vector<uint8_t>& commands, std::vector<Expectation>& out) {
  if (!ReadBy(name, keyAt, commands)) return false;
  Expectation e;
  e.value = std::string(name);
  const toml::table* table = node.as_table();
  // as_table gives null for anything but a table, so numbers, booleans and strings go to
  // FromScalar, which also refuses other types.
  if (!(table != nullptr ? FromTable(name, *table, e) : FromScalar(name, node, e))) return false;
  const bool numeric = e.kind != Kind::kText && e.kind != Kind::kRegex;
  // These kinds compare numbers, so they are refused on a text value; FromScalar accepts a bare 25
  // for any name and relies on this test. Text and regex stay allowed on numeric values, where
  // they compare the written text.
  if (numeric && !Numeric(name))
    return fields_.Fail(PlanError::Kind::kBadValue, node.source(),
                        std::string(name) + " is a text: expect a text in quotes or a regex");
  // The partner of a near check must be read by the same step too, or the comparison would use a
  // value left by an earlier one.
  if (e.kind == Kind::kNear && !ReadBy(e.text, node.source(), commands)) return false;
  // Appended only after every check has passed, so a refused value leaves the list as it was.
  out.push_back(e);
  return true;
}

bool ExpectationReader::FromScalar(std::string_view name, const toml::node& node, Expectation& e) {
  if (node.is_number()) {
    e.kind = Kind::kNumber;
    e.number = *node.value<double>();
    // TOML can write inf and nan, and nan would never compare as equal to a measurement.
    return std::isfinite(e.number) ||
           fields_.Fail(PlanError::Kind::kBadValue, node.source(),
                        std::string(name) + " must be a finite number");
  }
  // On a text value a boolean is not taken here and falls through to the type error below.
  if (node.is_boolean() && Numeric(name)) {
    e.kind = Kind::kOnOff;
    e.on = *node.value<bool>();
    return true;
  }
  if (!node.is_string())
    return fields_.Fail(PlanError::Kind::kBadValue, node.source(),
                        std::string(name) + " must be a number, a text or a table");
  // A quoted text is compared exactly: "25" in quotes does not match a recorded "25.0", while a
  // bare 25 does.
  e.text = *node.value<std::string>();
  e.kind = Kind::kText;
  // The words on and off mean a state only for a numeric value; for a text value they remain plain
  // words to compare.
  if (Numeric(name) && (e.text == "on" || e.text == "off")) {
    e.kind = Kind::kOnOff;
    e.on = e.text == "on";
  }
  return true;
}

bool ExpectationReader::FromTable(std::string_view name, const toml::table& table, Expectation& e) {
  const std::string what = "the expectation on " + std::string(name);
  if (!fields_.Only(table, {"min", "max", "regex", "near", "within"}, what)) return false;
  if (table.contains("regex")) {
    e.kind = Kind::kRegex;
    if (!fields_.String(table, "regex", e.text)) return false;
    try {  // std::regex reports a bad pattern only by throwing
      // Compiled here so that a bad pattern is refused with the plan; copies of the expectation
      // share this one compiled object.
      e.regex = std::make_shared<const std::regex>(e.text, std::regex::ECMAScript);
    } catch (const std::regex_error& bad) {
      return fields_.Fail(PlanError::Kind::kBadValue, table.get("regex")->source(),
                          "regex is not a regular expression: " + std::string(bad.what()));
    }
    return true;
  }
  if (table.contains("near")) {
    e.kind = Kind::kNear;
    e.number = 0;
    // Number alone lets an absent key pass, so Require has to make sure that a near check states
    // its tolerance.
    return fields_.Require(table, "within", what) && fields_.String(table, "near", e.text) &&
           fields_.Number(table, "within", 0, 1e9, e.number);
  }
  e.kind = Kind::kRange;
  double bound = 0;
  if (!fields_.Number(table, "min", -1e9, 1e9, bound)) return false;
  // The contains test decides whether an end exists. Without it, { max = 35 } would also get a
  // lower end from whatever bound holds.
  if (table.contains("min")) e.min = bound;
  if (!fields_.Number(table, "max", -1e9, 1e9, bound)) return false;
  if (table.contains("max")) e.max = bound;
  // At least one end is required, because ExpectationCheck::Expected dereferences one of them when
  // wording the range.
  if (e.min || e.max) return true;
  return fields_.Fail(PlanError::Kind::kMissing, table.source(), what + " needs min, max, regex or near");
}

bool ExpectationReader::Alarms(const toml::node& node, const std::vector<uint8_t>& commands,
                               std::vector<Expectation>& out) {
  const std::vector<std::string> alarms = values_.AlarmNames();
  // The first alarm name stands for them all when checking that the step reads alarms; the empty
  // test must come first, as front needs an element.
  if (alarms.empty() || !ReadBy(alarms.front(), node.source(), commands)) return false;
  // A node that is not a string yields an empty optional here, which differs from "none", so
  // tables go on to the next test.
  if (node.value<std::string>() == std::optional<std::string>("none")) {
    Expectation none;
    none.kind = Kind::kAlarmsNone;
    out.push_back(none);
    return true;
  }
  const toml::table* table = node.as_table();
  if (table == nullptr)
    return fields_.Fail(PlanError::Kind::kBadValue, node.source(),
                        "alarms must be \"none\" or { raised = [...], not_raised = [...] }");
  return fields_.Only(*table, {"raised", "not_raised"}, "alarms") &&
         AlarmList(*table, "raised", Kind::kAlarmRaised, out) &&
         AlarmList(*table, "not_raised", Kind::kAlarmNotRaised, out);
}

bool ExpectationReader::AlarmList(const toml::table& table, std::string_view key,
                                  Expectation::Kind kind, std::vector<Expectation>& out) {
  const toml::node* node = table.get(key);
  // An absent list is no error, so a plan may give only raised or only not_raised.
  if (node == nullptr) return true;
  const toml::array* list = node->as_array();
  if (list == nullptr)
    return fields_.Fail(PlanError::Kind::kBadValue, node->source(),
                        std::string(key) + " must be a list of alarm names");
  for (const toml::node& item : *list) {
    const auto name = item.value<std::string>();
    // The order matters: a non-string item has no name to dereference. Both later tests are
    // needed, since a name must have the form of an alarm and also be recorded.
    if (!name || !RecordedValues::IsAlarm(*name) || !values_.Has(*name)) {
      std::string names;
      for (const std::string& alarm : values_.AlarmNames()) names += (names.empty() ? "" : ", ") + alarm;
      return fields_.Fail(PlanError::Kind::kUnknownValue, item.source(),
                          "no alarm is named " + name.value_or("(not a text)") +
                              "; the alarms are: " + names);
    }
    // Each listed alarm becomes its own expectation and so gets its own verdict. Entries appended
    // before a bad item stay in the list when this returns false.
    Expectation e;
    e.kind = kind;
    e.value = *name;
    out.push_back(e);
  }
  return true;
}

}  // namespace zelvan::plan
