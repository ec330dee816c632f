/*
 * Runs a plan over the lines the caller opened and gathers one report. Run gives each line to
 * RunLine, on its own thread when there are several, and RunLine takes the line's addresses in
 * order through a UnitRunner. All lines share one RunContext, whose callbacks are serialised by a
 * mutex. Every worker is joined before Run returns, which the references to its locals depend on.
 */
#include "plan/PlanRunner.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "plan/RecordedValues.h"
#include "plan/UnitRunner.h"

namespace zelvan::plan {

namespace {

LineReport RunLine(const RunContext& context, const LineSettings& settings, const LineInput& input) {
  LineReport report;
  report.name = input.line != nullptr ? input.line->Name() : input.name;
  if (input.line == nullptr) {
    report.openFailed = true;
    report.openError = input.openError;
    return report;
  }
  std::string lostAt;
  for (const uint8_t address : settings.addresses) {
    UnitRunner unit(context, *input.line, address);
    // Loss is tested before a stop, so units behind a lost port count as failed even if the run
    // was also stopped. With addresses 1, 2, 3 and the port lost at 2, unit 3 is not run and fails
    // with a reason naming unit 2.
    if (!lostAt.empty())
      report.units.push_back(unit.Skip(lostAt, Verdict::kFail));
    else if (context.stop.stop_requested())
      report.units.push_back(unit.Skip("stopped before this unit", Verdict::kSkipped));
    else
      report.units.push_back(unit.Run());
    if (context.onUnit) context.onUnit(report.units.back());
    if (lostAt.empty() && unit.Lost()) {
      report.lost = true;
      lostAt = "port lost at unit " + report.units.back().Name();
    }
  }
  return report;
}

}  // namespace

PlanReport PlanRunner::Run(const Plan& plan, const std::vector<LineInput>& lines,
                           PlanPrompt* prompt, StepCallback onStep, std::stop_token stop,
                           UnitCallback onUnit) {
  const RecordedValues values;
  std::mutex stepMutex;
  std::mutex promptMutex;
  const RunContext context{plan, values, prompt, &promptMutex,
                           [&](const StepOutcome& outcome) {
                             // Steps and units take the same mutex, so a step callback never
                             // overlaps a unit callback either.
                             const std::lock_guard<std::mutex> one(stepMutex);
                             if (onStep) onStep(outcome);
                           },
                           stop,
                           [&](const UnitReport& unit) {
                             const std::lock_guard<std::mutex> one(stepMutex);
                             if (onUnit) onUnit(unit);
                           }};
  PlanReport report;
  report.plan = plan.settings.name;
  // Sized before any thread starts: each worker writes only its own element, and the vector must
  // not reallocate under them.
  report.lines.resize(lines.size());
  std::vector<std::thread> workers;
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineSettings settings = i < plan.lines.size() ? plan.lines[i] : LineSettings{};
    // The index and settings are captured by value because both change or end with the loop pass
    // while the thread may still run.
    auto run = [&, i, settings] { report.lines[i] = RunLine(context, settings, lines[i]); };
    if (lines.size() == 1) {
      run();
      continue;
    }
    try {  // std::thread reports a refused thread only by throwing
      workers.emplace_back(run);
    } catch (const std::system_error&) {
      run();  // no thread to be had: this line runs here, after the others started
    }
  }
  for (std::thread& worker : workers) worker.join();
  return report;
}

}  // namespace zelvan::plan
