/*
 * Turns one expectation and the measured texts into an outcome: a name, the words expected, the
 * words found and a pass or fail. Check sends each kind down one of three paths, for alarms,
 * answer times or a named value, and each path ends in Outcome, which asks Expected for the
 * wording. Nothing is kept between calls. A named value that is absent from the map fails as "not
 * read".
 */
#include "plan/ExpectationCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvan::plan {

namespace {

using Kind = Expectation::Kind;

ExpectationOutcome Outcome(const Expectation& e, std::string name, std::string measured,
                           bool pass) {
  return {std::move(name), ExpectationCheck::Expected(e), std::move(measured),
          pass ? Verdict::kPass : Verdict::kFail};
}

// The caller passes measured already holding the plain text; only the on/off and near kinds
// replace it, so a 1 is reported as "1 (on)".
bool NumericHolds(const Expectation& e, double v, const std::string& text, const ValueMap& values,
                  std::string& measured) {
  switch (e.kind) {
    case Kind::kNumber: return ExpectationCheck::SameAtResolution(text, e.number);
    // Both ends are inclusive and an absent end leaves its side open: 15 and 35 both hold for 15
    // .. 35.
    case Kind::kRange: return (!e.min || v >= *e.min) && (!e.max || v <= *e.max);
    case Kind::kOnOff:
      measured = text + (v != 0 ? " (on)" : " (off)");
      return (v != 0) == e.on;
    case Kind::kNear: {
      const auto other = values.find(e.text);
      double o = 0;
      // With no number to compare against the check fails, and measured keeps the plain text.
      if (other == values.end() || !RecordedValues::Number(other->second, o)) return false;
      measured = text + " (" + e.text + " " + other->second + ")";
      // The small slack absorbs rounding in the subtraction: 25.3 - 25.0 comes out slightly above
      // 0.3 in binary and would otherwise fail "within 0.3".
      return std::fabs(v - o) <= e.number + 1e-9;
    }
    default: return false;
  }
}

}  // namespace

ExpectationOutcome ExpectationCheck::Check(const Expectation& e, const ValueMap& values,
                                           const std::vector<int32_t>& answerMs) {
  switch (e.kind) {
    case Kind::kAlarmsNone:
    case Kind::kAlarmRaised:
    case Kind::kAlarmNotRaised: return CheckAlarms(e, values);
    case Kind::kMaxAnswerMs: return CheckAnswerTime(e, answerMs);
    default: return CheckValue(e, values);
  }
}

ExpectationOutcome ExpectationCheck::CheckValue(const Expectation& e, const ValueMap& values) {
  const auto found = values.find(e.value);
  if (found == values.end()) return Outcome(e, e.value, "not read", false);
  const std::string& text = found->second;
  if (e.kind == Kind::kText) return Outcome(e, e.value, text, text == e.text);
  // The search finds the pattern anywhere in the text, so "V1" also holds for "XV10"; a pattern
  // needs ^ and $ to bind the whole. The regex pointer must be set for this kind.
  if (e.kind == Kind::kRegex) return Outcome(e, e.value, text, std::regex_search(text, *e.regex));
  double v = 0;
  if (!RecordedValues::Number(text, v)) return Outcome(e, e.value, text + " (not a number)", false);
  std::string measured = text;
  const bool pass = NumericHolds(e, v, text, values, measured);
  return Outcome(e, e.value, measured, pass);
}

ExpectationOutcome ExpectationCheck::CheckAlarms(const Expectation& e, const ValueMap& values) {
  if (e.kind != Kind::kAlarmsNone) {
    const auto found = values.find(e.value);
    const bool raised = found != values.end() && found->second == "1";
    // An alarm that was not read fails even when "not raised" is expected, so silence cannot pass
    // for a quiet alarm.
    if (found == values.end()) return Outcome(e, e.value, "not read", false);
    return Outcome(e, e.value, raised ? "raised" : "not raised",
                   raised == (e.kind == Kind::kAlarmRaised));
  }
  std::string raised;
  for (const auto& [name, text] : values)
    if (RecordedValues::IsAlarm(name) && text == "1") raised += (raised.empty() ? "" : " ") + name;
  return Outcome(e, "alarms", raised.empty() ? "none raised" : raised, raised.empty());
}

ExpectationOutcome ExpectationCheck::CheckAnswerTime(const Expectation& e,
                                                     const std::vector<int32_t>& answerMs) {
  // Without this test max_element would return the end iterator, which must not be dereferenced.
  if (answerMs.empty()) return Outcome(e, "max_answer_ms", "no answer", false);
  const int32_t slowest = *std::max_element(answerMs.begin(), answerMs.end());
  return Outcome(e, "max_answer_ms", std::to_string(slowest) + " ms", slowest <= e.number);
}

std::string ExpectationCheck::Expected(const Expectation& e) {
  switch (e.kind) {
    case Kind::kText: return "\"" + e.text + "\"";
    case Kind::kNumber: return NumberText(e.number);
    case Kind::kRange:
      // One end must be present, since the other is dereferenced when its partner is missing;
      // ExpectationReader::FromTable refuses a table with neither.
      if (!e.max) return ">= " + NumberText(*e.min);
      if (!e.min) return "<= " + NumberText(*e.max);
      return NumberText(*e.min) + " .. " + NumberText(*e.max);
    case Kind::kOnOff: return e.on ? "on" : "off";
    case Kind::kRegex: return "matches " + e.text;
    case Kind::kNear: return "within " + NumberText(e.number) + " of " + e.text;
    case Kind::kAlarmsNone: return "none raised";
    case Kind::kAlarmRaised: return "raised";
    case Kind::kAlarmNotRaised: return "not raised";
    case Kind::kMaxAnswerMs: return "<= " + NumberText(e.number) + " ms";
  }
  return "";
}

std::string ExpectationCheck::NumberText(double value) {
  char text[32];
  // Six significant digits without trailing zeros: 25.50 gives "25.5", while 1234567 gives
  // "1.23457e+06".
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

bool ExpectationCheck::SameAtResolution(const std::string& text, double number) {
  double v = 0;
  if (!RecordedValues::Number(text, v)) return false;
  // Half a resolution step either way counts as equal: with a resolution of 0.1, "25.0" holds for
  // 24.95 to 25.05.
  return std::fabs(v - number) <= RecordedValues::Resolution(text) / 2 + 1e-9;
}

}  // namespace zelvan::plan
