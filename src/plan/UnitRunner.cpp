/*
 * Runs a plan's steps against one unit in order and gathers an outcome for each, whether it ran or
 * not. Run decides per step whether to send anything; RunStep hands the work to the reader,
 * writer, wait or prompt and derives the verdict from the checks they leave. A write may leave a
 * restore behind, and these are played back after the last step, even when the run was aborted.
 * The line's sticky end flags and the context's stop token are what cut a run short. Finished
 * outcomes pass through Add, which tells the listener and then stores them.
 */
#include "plan/UnitRunner.h"

#include <algorithm>
#include <cstdio>

#include "plan/ExpectationCheck.h"
#include "util/HexText.h"

namespace zelvan::plan {

namespace {

std::string SecondsText(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000);
  return text;
}

// One failure decides the verdict at once; otherwise a single pass is enough. No checks, or
// skipped ones alone, give kSkipped, so a step that measured nothing does not pass.
Verdict VerdictOf(const std::vector<ExpectationOutcome>& checks) {
  bool anyPass = false;
  for (const ExpectationOutcome& check : checks) {
    if (check.verdict == Verdict::kFail) return Verdict::kFail;
    anyPass = anyPass || check.verdict == Verdict::kPass;
  }
  return anyPass ? Verdict::kPass : Verdict::kSkipped;
}

}  // namespace

UnitRunner::UnitRunner(const RunContext& context, PlanLine& line, uint8_t address)
    : context_(context),
      line_(line, address, context.plan.settings.retries),
      writer_(line_, context.values),
      unit_(line.Name() + ":" + std::to_string(address)) {}

UnitReport UnitRunner::Run() {
  UnitReport report = NewReport();
  std::string stopReason;  // a failed stop_on_fail step: the rest is skipped
  for (const Step& step : context_.plan.steps) {
    // The order of these cases matters. A stop comes first, so steps it kept from running are
    // skipped even if the unit had failed; an earlier abort reason is still kept.
    if (context_.stop.stop_requested()) {
      if (report.abortReason.empty()) report.abortReason = "stopped";
      Add(report, NotRun(step, Verdict::kSkipped, "stopped before this step"));
    } else if (!report.abortReason.empty()) {
      // After a lost port or a silent unit the remaining steps count as failed, whereas a
      // stop_on_fail step merely skips them.
      Add(report, NotRun(step, Verdict::kFail, report.abortReason));
    } else if (!stopReason.empty()) {
      Add(report, NotRun(step, Verdict::kSkipped, stopReason));
    } else {
      StepOutcome outcome = RunStep(step);
      if (outcome.verdict == Verdict::kFail && step.stopOnFail)
        stopReason = "not run: step " + step.name + " failed and stops the unit";
      // This branch runs only while the reason is empty, so nothing is overwritten.
      report.abortReason = AbortReason(step);
      // A step the stop cut short leaves the unit untested, though nothing failed.
      if (report.abortReason.empty() && outcome.verdict == Verdict::kSkipped &&
          context_.stop.stop_requested())
        report.abortReason = "stopped";
      Add(report, std::move(outcome));
    }
  }
  // Done on every path through Run, so values written before an abort are still put back where the
  // port allows it.
  RunRestores(report);
  return report;
}

UnitReport UnitRunner::NewReport() const {
  UnitReport report;
  report.line = line_.Line().Name();
  report.address = line_.Address();
  return report;
}

StepOutcome UnitRunner::NewOutcome(const std::string& step, StepKind kind) const {
  StepOutcome outcome;
  outcome.unit = unit_;
  outcome.line = line_.Line().Name();
  outcome.address = line_.Address();
  outcome.step = step;
  outcome.kind = kind;
  return outcome;
}

UnitReport UnitRunner::Skip(const std::string& reason, Verdict verdict) {
  UnitReport report = NewReport();
  report.abortReason = reason;
  // Nothing is sent: each step gets an outcome with the same reason, so the report has as many
  // lines as for a unit that ran.
  for (const Step& step : context_.plan.steps) Add(report, NotRun(step, verdict, reason));
  return report;
}

std::string UnitRunner::AbortReason(const Step& step) const {
  // The flags stay set once raised, so this is asked after each step and names the step just run.
  // A lost port is named ahead of a missing answer.
  if (line_.Lost()) return "port lost at step " + step.name;
  if (line_.Unanswered()) return "the unit did not answer at step " + step.name;
  if (line_.Stopped()) return "stopped";
  return "";
}

void UnitRunner::Add(UnitReport& report, StepOutcome outcome) {
  // The listener is called before the move below empties the outcome.
  if (context_.onStep) context_.onStep(outcome);
  report.steps.push_back(std::move(outcome));
}

StepOutcome UnitRunner::NotRun(const Step& step, Verdict verdict, const std::string& reason) const {
  StepOutcome outcome = NewOutcome(step.name, step.kind);
  outcome.verdict = verdict;
  outcome.note = reason;
  outcome.checks.push_back({"run", "the step runs", reason, verdict});
  return outcome;
}

StepOutcome UnitRunner::RunStep(const Step& step) {
  StepOutcome outcome = NewOutcome(step.name, step.kind);
  const int64_t start = line_.Line().SteadyMs();
  // Clears the answer times, so a max_answer_ms check sees this step's transactions and not the
  // previous step's.
  line_.BeginStep();
  switch (step.kind) {
    case StepKind::kReadInfo:
    case StepKind::kRead: RunRead(step, outcome); break;
    case StepKind::kWrite: {
      std::optional<PendingRestore> restore;
      writer_.Run(step.write, step.name, outcome, restore);
      // Kept whatever the step's verdict: a write that failed its check may still have changed the
      // unit.
      if (restore) restores_.push_back(*restore);
      break;
    }
    case StepKind::kWait: RunWait(step, outcome); break;
    case StepKind::kPrompt: RunPrompt(step, outcome); break;
  }
  outcome.durationMs = line_.Line().SteadyMs() - start;
  outcome.verdict = VerdictOf(outcome.checks);
  return outcome;
}

bool UnitRunner::ReadValues(const std::vector<uint8_t>& commands, StepOutcome& outcome,
                            ValueMap& values) {
  DeviceRecords records;
  for (const uint8_t cid2 : commands) {
    const Reply reply = line_.Read(cid2);
    if (LineEndOf(reply) != LineEnd::kAnswered) {
      // The first command without an answer ends the round. The failing check goes into outcome,
      // and values is left as it was.
      outcome.checks.push_back(StepLine::AnswerCheck(reply, HexByteText(cid2).c_str()));
      return false;
    }
    // Each reply replaces the records, so the values below come from the last reply's records
    // alone.
    records = RecordsOf(reply);
  }
  values = context_.values.Of(records);
  return true;
}

std::vector<ExpectationOutcome> UnitRunner::CheckAll(const Step& step, const ValueMap& values) const {
  std::vector<ExpectationOutcome> checks;
  for (const Expectation& e : step.expect)
    checks.push_back(ExpectationCheck::Check(e, values, line_.AnswerTimes()));
  return checks;
}

// Each expectation is reported once: its first failure (with the repetition
// it came in and how often it failed), or else its last measurement.
void UnitRunner::RunRead(const Step& step, StepOutcome& outcome) {
  // Both lists run parallel to step.expect: index i is the same expectation throughout.
  std::vector<ExpectationOutcome> kept(step.expect.size());
  std::vector<int> failures(step.expect.size(), 0);
  int done = 0;
  bool answered = true;
  for (; done < step.repeat && answered && !context_.stop.stop_requested(); ++done) {
    ValueMap values;
    answered = ReadValues(step.commands, outcome, values);
    // Leaving here skips the increment, so done counts just the repetitions that were fully read.
    if (!answered) break;
    const std::vector<ExpectationOutcome> checks = CheckAll(step, values);
    for (size_t i = 0; i < checks.size(); ++i) {
      // With five repetitions where the second and fourth fail, the second is kept and marked
      // "(repetition 2)", the later passes do not replace it, and the end adds "; failed 2 of 5".
      if (checks[i].verdict != Verdict::kFail) {
        if (failures[i] == 0) kept[i] = checks[i];
      } else if (++failures[i] == 1) {
        kept[i] = checks[i];
        if (step.repeat > 1) kept[i].measured += " (repetition " + std::to_string(done + 1) + ")";
      }
    }
  }
  if (done == 0) return;  // unanswered or stopped: the answer check says so, or nothing ran
  // After a failed read ReadValues has already added its own answer check. Otherwise three
  // repetitions of two commands report "6 answers".
  if (answered)
    outcome.checks.push_back({"answer", "every read answered",
                              std::to_string(done * step.commands.size()) + " answers",
                              Verdict::kPass});
  if (done < step.repeat) outcome.note = "ended after " + std::to_string(done) + " of " +
                                         std::to_string(step.repeat) + " repetitions";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (failures[i] > 0 && step.repeat > 1)
      kept[i].measured += "; failed " + std::to_string(failures[i]) + " of " + std::to_string(done);
    outcome.checks.push_back(kept[i]);
  }
}

void UnitRunner::RunWait(const Step& step, StepOutcome& outcome) {
  // Expectations are what tell the two waits apart: without them the step just lets the time pass.
  if (!step.expect.empty()) return RunWaitUntil(step, outcome);
  const int64_t start = line_.Line().SteadyMs();
  line_.Line().Sleep(static_cast<int64_t>(step.seconds * 1000));
  const bool stopped = context_.stop.stop_requested();
  outcome.checks.push_back({"wait", ExpectationCheck::NumberText(step.seconds) + " s",
                            SecondsText(line_.Line().SteadyMs() - start),
                            stopped ? Verdict::kSkipped : Verdict::kPass});
}

void UnitRunner::RunWaitUntil(const Step& step, StepOutcome& outcome) {
  const int64_t start = line_.Line().SteadyMs();
  const auto timeoutMs = static_cast<int64_t>(step.timeoutS * 1000);
  for (;;) {
    ValueMap values;
    // A scratch outcome for the reads, so their failed answer check replaces the last round's
    // checks instead of joining them.
    StepOutcome reads;
    if (!ReadValues(step.commands, reads, values)) {
      outcome.checks = reads.checks;
      return;
    }
    outcome.checks = CheckAll(step, values);
    const int64_t elapsed = line_.Line().SteadyMs() - start;
    // Asked before the timeout, so a condition met by a late reading still passes. A timeout of 0
    // still gets one reading.
    if (VerdictOf(outcome.checks) == Verdict::kPass) {
      outcome.note = "met after " + SecondsText(elapsed);
      return;
    }
    if (elapsed >= timeoutMs) {
      outcome.note = "not met within " + SecondsText(timeoutMs);
      return;
    }
    // Never sleeps past the limit: with a 10 s timeout, a 4 s interval and 9 s gone, it sleeps 1 s
    // and then reads a last time.
    line_.Line().Sleep(std::min(static_cast<int64_t>(step.intervalS * 1000), timeoutMs - elapsed));
    if (context_.stop.stop_requested()) {
      // The unmet conditions were not given their full time, so they count as skipped, not failed.
      for (ExpectationOutcome& check : outcome.checks) check.verdict = Verdict::kSkipped;
      outcome.note = "stopped while waiting";
      return;
    }
  }
}

void UnitRunner::RunPrompt(const Step& step, StepOutcome& outcome) {
  // Without a terminal nobody can answer, so the step is skipped at once and the run goes on.
  if (context_.prompt == nullptr || !context_.prompt->Attached()) {
    outcome.note = "no terminal";
    outcome.checks.push_back({"prompt", "the operator confirms", "skipped: no terminal",
                              Verdict::kSkipped});
    return;
  }
  std::unique_lock<std::mutex> one;
  // Held until the answer comes, so runners sharing this mutex ask one at a time. Without a mutex
  // the lock stays empty.
  if (context_.promptMutex != nullptr) one = std::unique_lock<std::mutex>(*context_.promptMutex);
  if (context_.prompt->Ask(unit_, step.text)) {
    outcome.checks.push_back({"prompt", "the operator confirms", "confirmed", Verdict::kPass});
    return;
  }
  outcome.note = "stopped while asking";
  outcome.checks.push_back({"prompt", "the operator confirms", "stopped", Verdict::kSkipped});
}

void UnitRunner::RunRestores(UnitReport& report) {
  // Newest first: if one step took a set-point from 20 to 25 and a later one from 25 to 30, this
  // writes 25 and then 20, the value before the plan.
  for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) {
    StepOutcome outcome = NewOutcome("restore " + it->step, StepKind::kWrite);
    outcome.restore = true;
    const int64_t start = line_.Line().SteadyMs();
    line_.BeginStep();
    // Tested per restore, because the port can also go away during the one before.
    if (line_.Lost())
      outcome.checks.push_back({"restore", "old value " + it->oldText + " written back",
                                "port lost: not restored", Verdict::kFail});
    else
      writer_.Restore(*it, outcome);
    // Must come before VerdictOf, since it can turn a skipped check into a failed one.
    if (Unrestored(outcome) && report.abortReason.empty()) report.abortReason = "stopped";
    outcome.durationMs = line_.Line().SteadyMs() - start;
    outcome.verdict = VerdictOf(outcome.checks);
    Add(report, std::move(outcome));
  }
  restores_.clear();
}

// A restore says what happened on the wire. A write the stop kept from its
// answer left the unit with the plan's value: that is a failure, not a skip,
// and the unit has not passed. A write the unit answered was put back,
// though the stop may have kept it from being read back.
bool UnitRunner::Unrestored(StepOutcome& outcome) {
  bool unrestored = false;
  for (ExpectationOutcome& check : outcome.checks) {
    if (check.verdict != Verdict::kSkipped) continue;
    // Matched by the exact check name, so renaming the writer's checks would leave a stopped
    // restore counted as skipped.
    if (check.name == "write answer") {
      check.verdict = Verdict::kFail;
      check.measured = "stopped before the unit answered: not restored";
      unrestored = true;
    } else if (check.name == "read-back answer") {
      // The verdict stays skipped here; the note alone tells that the value went back unverified.
      outcome.note += outcome.note.empty() ? "" : "; ";
      outcome.note += "written back, not read back: stopped";
    }
  }
  return unrestored;
}

}  // namespace zelvan::plan
