/*
 * Writes a whole run, or one step or unit as a message of its own, as JSON text by joining
 * strings. Build nests Line, Unit, Step and Check through List, and StepMessage reuses the object
 * made by Step. Texts go through JsonQuote, while numbers and booleans are written bare.
 */
#include "plan/PlanJson.h"

#include "util/JsonText.h"

namespace zelvan::plan {

namespace {

// The separator goes before every item but the first, so an empty list gives "[]" with no stray
// comma. The callable must return a std::string for the joining to work.
template <typename T, typename F>
std::string List(const std::vector<T>& items, F each) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + each(items[i]);
  return out + "]";
}

std::string Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string PlanJson::Check(const ExpectationOutcome& c) {
  return "{\"name\": " + JsonQuote(c.name) + ", \"expected\": " + JsonQuote(c.expected) +
         ", \"measured\": " + JsonQuote(c.measured) + ", \"verdict\": " +
         JsonQuote(VerdictName(c.verdict)) + "}";
}

std::string PlanJson::Step(const StepOutcome& s) {
  return "{\"step\": " + JsonQuote(s.step) + ", \"kind\": " + JsonQuote(StepKindName(s.kind)) +
         ", \"restore\": " + Bool(s.restore) + ", \"verdict\": " + JsonQuote(VerdictName(s.verdict)) +
         ", \"timeMs\": " + std::to_string(s.durationMs) + ", \"note\": " + JsonQuote(s.note) +
         ", \"checks\": " + List(s.checks, Check) + "}";
}

std::string PlanJson::Unit(const UnitReport& u) {
  return "{\"unit\": " + JsonQuote(u.Name()) + ", \"address\": " + std::to_string(u.address) +
         ", \"passed\": " + Bool(u.Passed()) + ", \"abortReason\": " + JsonQuote(u.abortReason) +
         ", \"steps\": " + List(u.steps, Step) + "}";
}

std::string PlanJson::StepMessage(const std::string& plan, const StepOutcome& step) {
  return "{\"type\": \"step\", \"plan\": " + JsonQuote(plan) + ", \"unit\": " + JsonQuote(step.unit) +
         ", " + Step(step).substr(1);
}

std::string PlanJson::UnitMessage(const std::string& plan, const UnitReport& unit) {
  int failed = 0;
  // This counts failed steps, not failed checks: a step with three failed checks adds 1. The
  // message gives "steps" as a number, where Unit writes the steps themselves as an array.
  for (const StepOutcome& step : unit.steps) failed += step.verdict == Verdict::kFail ? 1 : 0;
  return "{\"type\": \"unit\", \"plan\": " + JsonQuote(plan) + ", \"unit\": " + JsonQuote(unit.Name()) +
         ", \"address\": " + std::to_string(unit.address) + ", \"verdict\": " +
         JsonQuote(unit.Passed() ? "PASS" : "FAIL") + ", \"passed\": " + Bool(unit.Passed()) +
         ", \"steps\": " + std::to_string(unit.steps.size()) + ", \"failed\": " +
         std::to_string(failed) + ", \"abortReason\": " + JsonQuote(unit.abortReason) + "}";
}

std::string PlanJson::Line(const LineReport& l) {
  return "{\"line\": " + JsonQuote(l.name) + ", \"openFailed\": " + Bool(l.openFailed) +
         ", \"openError\": " + JsonQuote(l.openError) + ", \"lost\": " + Bool(l.lost) +
         ", \"units\": " + List(l.units, Unit) + "}";
}

// The extra members are inserted as they stand, so they must already be valid JSON members without
// braces, such as "a": 1. When empty, their leading comma is left out as well.
std::string PlanJson::Build(const PlanReport& report, const std::string& members) {
  const PlanTotals t = Totals(report);
  return "{\"plan\": " + JsonQuote(report.plan) + ", \"exitStatus\": " +
         std::to_string(PlanExitStatus(report)) + ", \"units\": " + std::to_string(t.units) +
         ", \"unitsPassed\": " + std::to_string(t.unitsPassed) + ", \"checks\": " +
         std::to_string(t.checks) + ", \"failures\": " + std::to_string(t.failures) +
         ", \"skipped\": " + std::to_string(t.skipped) + ", \"lines\": " + List(report.lines, Line) +
         (members.empty() ? "" : ", " + members) + "}";
}

}  // namespace zelvan::plan
