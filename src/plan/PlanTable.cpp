/*
 * Lays out steps as fixed-width text rows and a run as a closing summary. Row sets the columns for
 * the header and for both step forms: StepLine uses the short Measured text, FullStepLine the
 * longer Details. Text from the plan or a unit goes through Shown before it is joined into a row,
 * while the layout's own words are added as they are.
 */
#include "plan/PlanTable.h"

#include <cstdio>

#include "plan/StepLine.h"
#include "util/TerminalText.h"

namespace zelvan::plan {

namespace {

// The unit's and the plan's words reach a terminal (stdout, `cat report.txt`)
// or a window: each is escaped, so ESC, BEL or a line feed stay visible text.
std::string Shown(const std::string& text) { return TerminalText::Escaped(text); }

// Unit and step are escaped before padding, so the width counts what is actually printed. The
// measured text is added unescaped because callers have already escaped its parts. A text longer
// than its column pushes the rest of the row to the right.
std::string Row(const std::string& unit, const std::string& step, const std::string& verdict,
                const std::string& measured, const std::string& time) {
  // Padded as printf's "%-20s %-30s %-4s %8s  " would, never cut.
  const auto padded = [](const std::string& text, size_t width, bool right = false) {
    const std::string fill(text.size() < width ? width - text.size() : 0, ' ');
    return right ? fill + text : text + fill;
  };
  return padded(Shown(unit), 20) + " " + padded(Shown(step), 30) + " " + padded(verdict, 4) + " " +
         padded(time, 8, true) + "  " + measured + "\n";
}

// 1234 ms becomes "1.23 s", which Row pads on the left to eight characters.
std::string TimeText(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(ms) / 1000);
  return text;
}

}  // namespace

std::string PlanTable::Header() { return Row("UNIT", "STEP", "", "MEASURED", "TIME"); }

// A step that passed shows what it measured; that each of its
// transactions was answered goes without saying when there is more.
std::string PlanTable::Measured(const StepOutcome& step) {
  // Finds out first whether there is any check besides the answer ones; if not, the answer checks
  // are shown, so the column isn't left empty.
  bool measured = false;
  for (const ExpectationOutcome& check : step.checks)
    measured = measured || !StepLine::IsAnswerCheck(check);
  std::string text;
  for (const ExpectationOutcome& check : step.checks) {
    // In a failed step the checks that did not fail are passed over, and the first failed one ends
    // the text with its expected value. Later failures and the note are left to Details.
    if (step.verdict == Verdict::kFail && check.verdict != Verdict::kFail) continue;
    // With a passed "answer" and an "indoor_temp_c" measured as 24, only "indoor_temp_c=24" is
    // shown.
    if (measured && StepLine::IsAnswerCheck(check) && check.verdict == Verdict::kPass) continue;
    if (!text.empty()) text += ", ";
    text += Shown(check.name) + "=" + Shown(check.measured);
    if (check.verdict == Verdict::kFail) return text + " (expected " + Shown(check.expected) + ")";
  }
  if (!step.note.empty() && step.verdict != Verdict::kFail)
    text += (text.empty() ? "" : "; ") + Shown(step.note);
  return text;
}

// Differs from Measured only for a failed step: it lists every failed check, then the note after a
// semicolon, or the note alone when no check failed.
std::string PlanTable::Details(const StepOutcome& step) {
  if (step.verdict != Verdict::kFail) return Measured(step);
  std::string text;
  for (const ExpectationOutcome& check : step.checks) {
    if (check.verdict != Verdict::kFail) continue;
    if (!text.empty()) text += ", ";
    text += Shown(check.name) + "=" + Shown(check.measured) + " (expected " + Shown(check.expected) + ")";
  }
  if (!step.note.empty()) text += (text.empty() ? "" : "; ") + Shown(step.note);
  return text;
}

std::string PlanTable::FullStepLine(const StepOutcome& step) {
  return Row(step.unit, step.step, VerdictName(step.verdict), Details(step), TimeText(step.durationMs));
}

std::string PlanTable::StepLine(const StepOutcome& step) {
  return Row(step.unit, step.step, VerdictName(step.verdict), Measured(step),
             TimeText(step.durationMs));
}

std::string PlanTable::Summary(const PlanReport& report) {
  std::string text;
  for (const LineReport& line : report.lines) {
    if (line.openFailed) text += Shown(line.name) + ": not opened: " + Shown(line.openError) + "\n";
    for (const UnitReport& unit : line.units) {
      int failed = 0;
      // The comparison adds 1 for each failed step, so this counts steps, not checks.
      for (const StepOutcome& step : unit.steps) failed += step.verdict == Verdict::kFail;
      text += Shown(unit.Name()) + ": " + (unit.Passed() ? "PASS" : "FAIL") + ", " +
              std::to_string(unit.steps.size()) + " steps, " + std::to_string(failed) + " failed";
      // A unit can read FAIL with 0 failed steps when it was aborted; the reason in brackets
      // explains it.
      text += unit.abortReason.empty() ? "\n" : " (" + Shown(unit.abortReason) + ")\n";
    }
  }
  const PlanTotals totals = Totals(report);
  return text + std::to_string(totals.unitsPassed) + " of " + std::to_string(totals.units) +
         " units passed\n";
}

}  // namespace zelvan::plan
