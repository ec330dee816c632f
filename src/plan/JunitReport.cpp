/*
 * Builds the XML of a run by joining strings from the inside out: Case writes one check, Suite
 * gathers the cases of a unit with their counts, and Build wraps the suites in a root with the
 * run's totals. A line whose port did not open gets a suite from OpenFailure and counts as an
 * error, not a failure. Names and measured texts pass through Escape, mostly by way of Attr, so
 * that a quote or control character in them does not break the markup.
 */
#include "plan/JunitReport.h"

#include <cstdio>

#include "util/Utf8Text.h"

namespace zelvan::plan {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Milliseconds become seconds with three decimals, so 1234 gives "1.234".
std::string Seconds(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000);
  return text;
}

// The leading space lets calls be chained directly after an element name or another attribute.
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + JunitReport::Escape(value) + "\"";
}

}  // namespace

std::string JunitReport::Escape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8CharLength(text, i);
    const char c = text[i];
    // Length 0 marks a byte that starts no valid character. Only that byte is replaced and
    // skipped, so good text right after it is kept.
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (length == 1) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Line breaks and tabs are written as references because an XML parser turns raw ones
        // inside an attribute into spaces.
        case '\n': out += "&#10;"; break;
        case '\t': out += "&#9;"; break;
        case '\r': out += "&#13;"; break;
        // XML 1.0 forbids the remaining control characters even as references, so they have to be
        // replaced.
        default: out += static_cast<unsigned char>(c) < 0x20 ? std::string(kReplacement) : std::string(1, c);
      }
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string JunitReport::Case(const std::string& classname, const StepOutcome& step,
                              const ExpectationOutcome& check, int64_t timeMs) {
  std::string xml = "    <testcase" + Attr("name", step.step + ": " + check.name) +
                    Attr("classname", classname) + Attr("time", Seconds(timeMs));
  if (check.verdict == Verdict::kPass) return xml + "/>\n";
  xml += ">\n";
  const std::string words = "expected " + check.expected + ", measured " + check.measured;
  // A skipped case carries only the measured words as its message; a failed one has expected and
  // measured in the message and again in the body, where the step's note is added.
  if (check.verdict == Verdict::kSkipped)
    xml += "      <skipped" + Attr("message", check.measured) + "/>\n";
  else
    xml += "      <failure" + Attr("message", words) + Attr("type", "expectation") + ">" +
           Escape("expected: " + check.expected + "\nmeasured: " + check.measured +
                  (step.note.empty() ? "" : "\nnote: " + step.note)) +
           "</failure>\n";
  return xml + "    </testcase>\n";
}

std::string JunitReport::Suite(const std::string& plan, const UnitReport& unit) {
  int tests = 0, failures = 0, skipped = 0;
  int64_t timeMs = 0;
  std::string cases;
  const std::string classname = plan + "." + unit.Name();
  for (const StepOutcome& step : unit.steps) {
    timeMs += step.durationMs;
    for (size_t i = 0; i < step.checks.size(); ++i) {
      const ExpectationOutcome& check = step.checks[i];
      ++tests;
      failures += check.verdict == Verdict::kFail;
      skipped += check.verdict == Verdict::kSkipped;
      // The step's time goes to its first check alone, so the cases do not count it repeatedly: a
      // 900 ms step with three checks shows 0.900, 0.000 and 0.000. A step without checks makes no
      // case, yet its time still counts in the suite.
      cases += Case(classname, step, check, i == 0 ? step.durationMs : 0);
    }
  }
  std::string xml = "  <testsuite" + Attr("name", unit.Name()) + Attr("tests", std::to_string(tests)) +
                    Attr("failures", std::to_string(failures)) + Attr("errors", "0") +
                    Attr("skipped", std::to_string(skipped)) + Attr("time", Seconds(timeMs)) + ">\n";
  xml += "    <properties>\n      <property" + Attr("name", "line") + Attr("value", unit.line) +
         "/>\n      <property" + Attr("name", "address") + Attr("value", std::to_string(unit.address)) +
         "/>\n    </properties>\n";
  xml += cases;
  if (!unit.abortReason.empty()) xml += "    <system-out>" + Escape(unit.abortReason) + "</system-out>\n";
  return xml + "  </testsuite>\n";
}

std::string JunitReport::OpenFailure(const std::string& plan, const LineReport& line) {
  return "  <testsuite" + Attr("name", line.name) +
         " tests=\"1\" failures=\"0\" errors=\"1\" skipped=\"0\" time=\"0.000\">\n    <testcase" +
         Attr("name", "open port") + Attr("classname", plan + "." + line.name) +
         " time=\"0.000\">\n      <error" + Attr("message", line.openError) +
         Attr("type", "port") + "/>\n    </testcase>\n  </testsuite>\n";
}

std::string JunitReport::Build(const PlanReport& report) {
  const PlanTotals totals = Totals(report);
  int errors = 0;
  std::string suites;
  for (const LineReport& line : report.lines) {
    if (line.openFailed) {
      ++errors;
      suites += OpenFailure(report.plan, line);
    }
    // Units are written whether or not the port opened, so any that the line holds still appear
    // beside the error suite.
    for (const UnitReport& unit : line.units) suites += Suite(report.plan, unit);
  }
  // The root is put together last because the error count is known only after the loop. Each
  // failed port also adds its "open port" case to the tests: 12 checks and one such port give 13.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + Attr("name", report.plan) +
         Attr("tests", std::to_string(totals.checks + errors)) +
         Attr("failures", std::to_string(totals.failures)) + Attr("errors", std::to_string(errors)) +
         Attr("skipped", std::to_string(totals.skipped)) + ">\n" + suites + "</testsuites>\n";
}

}  // namespace zelvan::plan
