/*
 * Parses short TOML plans, runs them with PlanRunner against fake lines and checks the verdicts,
 * notes, requests sent and exit status. Faults are set on the fake before the run: a silent or
 * deaf unit, a raised alarm, a port lost or a stop after a number of transactions. The report is
 * then read by line, unit and step index, with restores listed after the plan's own steps. Several
 * tests edit a shared plan text by searching for exact strings in it, so its wording matters to
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stop_token>

#include "support/FakePlanLine.h"
#include "plan/PlanReader.h"
#include "plan/PlanRunner.h"
#include "plan/PlanTable.h"

namespace zelvan::plan {
namespace {

using test::FakePlanLine;
using test::FakeUnit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// EXPECT is used because ASSERT cannot return from a function that yields a value. The error text
// is read only when the check fails, so a good plan never touches the empty error.
Plan Read(const std::string& text) {
  const PlanReadResult read = PlanReader::ReadText(text, "test.toml");
  EXPECT_TRUE(read.Ok()) << read.error->Text();
  return read.plan;
}

// Stands in for the operator: it notes each question with its unit, runs the hook and gives the
// preset answer.
class FakePrompt : public PlanPrompt {
 public:
  bool Attached() const override { return true; }
  bool Ask(const std::string& unit, const std::string& text) override {
    asked.push_back(unit + ": " + text);
    // The hook runs before the answer is given, so a stop requested in it is already in force when
    // the runner goes on.
    if (onAsk) onAsk();
    return answer;
  }
  bool answer = true;  // false: the run was stopped while asking
  std::vector<std::string> asked;
  std::function<void()> onAsk;
};

// Runs the plan on one line without a step callback. The default stop token belongs to no stop
// source, so it can never ask for a stop.
PlanReport RunOn(FakePlanLine& line, const Plan& plan, PlanPrompt* prompt = nullptr,
                 std::stop_token stop = {}) {
  return PlanRunner::Run(plan, {LineInput::Open(line)}, prompt, nullptr, stop);
}

// Returns the first check of that name, or null if the step has none. The pointer leads into the
// step's own list, so the report must outlive it.
const ExpectationOutcome* FindCheck(const StepOutcome& step, const std::string& name) {
  for (const ExpectationOutcome& check : step.checks)
    if (check.name == name) return &check;
  return nullptr;
}

struct StepCase {
  const char* what;
  const char* step;  // the [[step]] body after its name
  // Changes the unit before the run; empty when the fake's defaults will do.
  std::function<void(FakeUnit&)> setup;
  Verdict verdict;
  const char* check;     // the check that shows it
  const char* measured;  // part of what it measured
};

// Makes the indoor temperature a function of time, in tenths of a degree. From 300 at -1 per
// second it reads 25.0 once nowMs is 50000, which is within 1 of the set-point 24.0. The values
// are captured by copy because the function is called long after Drift has returned.
void Drift(FakeUnit& unit, int16_t from, int perSecond) {
  unit.evolve = [from, perSecond](FakeUnit& u, int64_t nowMs) {
    u.SetWord(0x42, 0, static_cast<int16_t>(from + perSecond * nowMs / 1000));
  };
}

// Each row is one step, the change made to the unit, and the check that must show the outcome. The
// regex is unescaped twice: C++ turns four backslashes into two and TOML turns these into one, so
// the dot is literal. In the drift case the room gains 2 degrees a second from 23.5; 24.1 at the
// third repetition is the first value above 24, so repetitions 3, 4 and 5 fail. The clock cases
// leave out the seconds, which depend on the time the transactions take.
const StepCase kStepCases[] = {
    {"read-info matching texts", "kind = \"read-info\"\nsoftware_version = { regex = \"^V1\\\\.\" }\n"
     "manufacturer_name = \"Zelvan Climate\"\nprotocol_version = \"0x21\"",
     nullptr, Verdict::kPass, "software_version", "V1.2"},
    {"read-info with another maker", "kind = \"read-info\"\nmanufacturer_name = \"Other Co\"", nullptr,
     Verdict::kFail, "manufacturer_name", "Zelvan Climate"},
    {"read within range", "kind = \"read\"\nindoor_temp_c = { min = 15, max = 35 }", nullptr,
     Verdict::kPass, "indoor_temp_c", "23.5"},
    {"read out of range", "kind = \"read\"\nindoor_temp_c = { min = 15, max = 35 }",
     [](FakeUnit& u) { u.SetWord(0x42, 0, 402); }, Verdict::kFail, "indoor_temp_c", "40.2"},
    {"power on as expected", "kind = \"read\"\ncommand = \"0x43\"\npower_state = \"on\"", nullptr,
     Verdict::kPass, "power_state", "1 (on)"},
    {"power off against on", "kind = \"read\"\ncommand = \"0x43\"\npower_state = \"on\"",
     [](FakeUnit& u) { u.SetPower(false); }, Verdict::kFail, "power_state", "0 (off)"},
    {"no alarm raised", "kind = \"read\"\ncommand = \"0x82\"\nalarms = \"none\"", nullptr,
     Verdict::kPass, "alarms", "none raised"},
    {"an alarm against none", "kind = \"read\"\ncommand = \"0x82\"\nalarms = \"none\"",
     [](FakeUnit& u) { u.RaiseAlarm(1); }, Verdict::kFail, "alarms", "alarm_high_pressure"},
    {"a required alarm raised",
     "kind = \"read\"\ncommand = \"0x82\"\nalarms = { raised = [\"alarm_water_on_floor\"] }",
     [](FakeUnit& u) { u.RaiseAlarm(23); }, Verdict::kPass, "alarm_water_on_floor", "raised"},
    {"a forbidden alarm raised",
     "kind = \"read\"\ncommand = \"0x82\"\nalarms = { not_raised = [\"alarm_water_on_floor\"] }",
     [](FakeUnit& u) { u.RaiseAlarm(23); }, Verdict::kFail, "alarm_water_on_floor", "raised"},
    {"a slow answer", "kind = \"read\"\ncommand = \"0x42\"\nmax_answer_ms = 30", nullptr,
     Verdict::kFail, "max_answer_ms", "40 ms"},
    {"a garbled answer", "kind = \"read\"\ncommand = \"0x42\"",
     [](FakeUnit& u) { u.garbled.insert(0x42); }, Verdict::kFail, "answer", "bad answer (bad_checksum)"},
    {"a drift within repeats", "kind = \"read\"\ncommand = \"0x42\"\nrepeat = 5\nindoor_temp_c = { max = 24 }",
     [](FakeUnit& u) { Drift(u, 235, 20); }, Verdict::kFail, "indoor_temp_c",
     "24.1 (repetition 3); failed 3 of 5"},
    {"a set-point read back", "kind = \"write\"\nsetpoint = \"temp_setpoint_c\"\nvalue = 25", nullptr,
     Verdict::kPass, "temp_setpoint_c", "25.0"},
    {"a set-point the unit ignores", "kind = \"write\"\nsetpoint = \"temp_setpoint_c\"\nvalue = 25",
     [](FakeUnit& u) { u.deafToWrites = true; }, Verdict::kFail, "temp_setpoint_c", "24.0"},
    {"the clock set to now", "kind = \"write\"\nclock = \"now\"", nullptr, Verdict::kPass,
     "module_clock", "2026-12-16 12:00:"},
    {"a clock the unit ignores", "kind = \"write\"\nclock = 2026-12-16T08:30:00",
     [](FakeUnit& u) { u.deafToWrites = true; }, Verdict::kFail, "module_clock", "2026-12-16 12:00:"},
    {"power switched off", "kind = \"write\"\npower = \"off\"", nullptr, Verdict::kPass, "power_state",
     "0 (off)"},
    {"power the unit ignores", "kind = \"write\"\npower = \"off\"",
     [](FakeUnit& u) { u.deafToWrites = true; }, Verdict::kFail, "power_state", "1 (on)"},
    {"a plain wait", "kind = \"wait\"\nseconds = 5", nullptr, Verdict::kPass, "wait", "5.0 s"},
    {"a wait until the room settles",
     "kind = \"wait\"\nuntil = { indoor_temp_c = { near = \"temp_setpoint_c\", within = 1 } }\n"
     "timeout_s = 600\ninterval_s = 10",
     [](FakeUnit& u) { Drift(u, 300, -1); }, Verdict::kPass, "indoor_temp_c", "(temp_setpoint_c 24.0)"},
    {"a wait that times out",
     "kind = \"wait\"\nuntil = { indoor_temp_c = { near = \"temp_setpoint_c\", within = 1 } }\n"
     "timeout_s = 60",
     [](FakeUnit& u) { u.SetWord(0x42, 0, 300); }, Verdict::kFail, "indoor_temp_c", "30.0"},
    {"a prompt with nobody there", "kind = \"prompt\"\ntext = \"Fan turning?\"", nullptr,
     Verdict::kSkipped, "prompt", "skipped: no terminal"},
};

TEST(PlanRunnerTest, EveryStepKindPassesOrFailsForTheRightReason) {
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE(c.what);
    // A new line for each case, so that a write or an alarm from one row cannot leak into the
    // next.
    FakePlanLine line("ttyA");
    if (c.setup) c.setup(line.Unit(1));
    // The plan names no address, and the run is expected to hold exactly one unit, the one
    // prepared as Unit(1).
    const PlanReport report = RunOn(line, Read(std::string("[[step]]\nname = \"s\"\n") + c.step));
    ASSERT_EQ(report.lines.size(), 1u);
    ASSERT_EQ(report.lines[0].units.size(), 1u);
    const UnitReport& unit = report.lines[0].units[0];
    ASSERT_EQ(unit.steps.size(), 1u);
    const StepOutcome& step = unit.steps[0];
    EXPECT_EQ(step.verdict, c.verdict) << VerdictName(step.verdict);
    const ExpectationOutcome* check = FindCheck(step, c.check);
    ASSERT_NE(check, nullptr);
    EXPECT_THAT(check->measured, HasSubstr(c.measured));
    // Only a failed step makes the run fail: the skipped prompt still ends with the passed status.
    EXPECT_EQ(PlanExitStatus(report), c.verdict == Verdict::kFail ? kExitFailed : kExitPassed);
  }
}

// An answer that came only after a retry took the time of every transaction
// before it: the step's answer time runs from its first request.
TEST(PlanRunnerTest, AnAnswerAfterARetryIsTimedFromTheFirstRequest) {
  struct Case {
    const char* what;
    int silentTransactions;
    int maxMs;
    Verdict verdict;
    const char* measured;
  };
  // The time is 1000 ms for each silent transaction plus 40 ms for the answered one. One retry
  // gives 1040 ms, too late for 500 but in time for 1500; two give 2040 ms.
  const Case cases[] = {
      {"answered at once, in time", 0, 500, Verdict::kPass, "40 ms"},
      {"answered after one retry, too late", 1, 500, Verdict::kFail, "1040 ms"},
      {"answered after one retry, within a wider limit", 1, 1500, Verdict::kPass, "1040 ms"},
      {"answered after two retries", 2, 1500, Verdict::kFail, "2040 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlanLine line("ttyA");
    line.transactionMs = 1000;
    line.Unit(1).silentTransactions = c.silentTransactions;
    // Two retries allow three transactions, enough for the case with two silent ones, so it is the
    // time limit that fails there and not a missing answer.
    const PlanReport report =
        RunOn(line, Read("[settings]\nretries = 2\n[[step]]\nname = \"s\"\nkind = \"read\"\n"
                         "command = \"0x42\"\nmax_answer_ms = " + std::to_string(c.maxMs) + "\n"));
    const StepOutcome& step = report.lines[0].units[0].steps[0];
    EXPECT_EQ(step.verdict, c.verdict) << VerdictName(step.verdict);
    const ExpectationOutcome* check = FindCheck(step, "max_answer_ms");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->measured, c.measured);
  }
}

TEST(PlanRunnerTest, APromptWaitsForTheOperatorWhenOneIsThere) {
  FakePlanLine line("ttyA");
  FakePrompt prompt;
  const PlanReport report =
      RunOn(line, Read("[[step]]\nname = \"look\"\nkind = \"prompt\"\ntext = \"Fan turning?\"\n"), &prompt);
  // Asked exactly once, with the unit's name in front so that the operator knows which one to look
  // at.
  EXPECT_THAT(prompt.asked, ElementsAre("ttyA:1: Fan turning?"));
  EXPECT_EQ(report.lines[0].units[0].steps[0].verdict, Verdict::kPass);
}

// Two writes to be restored, then a read that fails because the room is at 23.5 and the limit is
// 20, then a step that passes. Other tests search this text for the temperature limit and for the
// start of the "cold room" step, so keep both as they are written.
constexpr const char* kRestorePlan = R"(
[[step]]
name = "set 26"
kind = "write"
setpoint = "temp_setpoint_c"
value = 26
restore = true

[[step]]
name = "off"
kind = "write"
power = "off"
restore = true

[[step]]
name = "cold room"
kind = "read"
command = "0x42"
indoor_temp_c = { max = 20 }

[[step]]
name = "maker"
kind = "read-info"
manufacturer_name = "Zelvan Climate"
)";

// Puts each step's name and verdict in one string, so a single comparison covers order, verdicts
// and the number of steps.
std::vector<std::string> Names(const UnitReport& unit) {
  std::vector<std::string> names;
  for (const StepOutcome& step : unit.steps)
    names.push_back(step.step + " " + VerdictName(step.verdict));
  return names;
}

TEST(PlanRunnerTest, RestoreRunsAfterAFailingStepInReverseOrder) {
  FakePlanLine line("ttyA");
  const PlanReport report = RunOn(line, Read(kRestorePlan));
  const UnitReport& unit = report.lines[0].units[0];
  EXPECT_THAT(Names(unit), ElementsAre("set 26 PASS", "off PASS", "cold room FAIL", "maker PASS",
                                       "restore off PASS", "restore set 26 PASS"));
  const std::vector<std::string> sent = line.Sent();
  // Stepping back four from the end is valid only if at least four requests were sent.
  ASSERT_GE(sent.size(), 4u);
  // The last write is undone first: power goes back on and is read back, then the set-point
  // returns to 24 and is read back.
  EXPECT_THAT(std::vector<std::string>(sent.end() - 4, sent.end()),
              ElementsAre("1:0x45=on", "1:0x43", "1:0x49=24", "1:0x47"));
  EXPECT_EQ(unit.steps[5].note, "old value 24.0");
  EXPECT_EQ(PlanExitStatus(report), kExitFailed);
}

// A hard stop during the restores: the report says what happened on the
// wire. The write step and the read take four transactions.
TEST(PlanRunnerTest, AStopDuringARestoreReportsWhatTheUnitAnswered) {
  // The write step takes a pre-read, the write and a read-back, and the read step takes one more.
  // A stop after 4 therefore comes before the write back; a stop after 5 lets it be answered but
  // cuts off its read-back.
  const struct {
    const char* what;
    int stopAfter;
    const char* restore;  // its verdict
    const char* measured;  // of its write answer
    const char* note;
    bool passed;
    const char* summary;
  } cases[] = {
      {"stopped before the write back", 4, "FAIL", "stopped before the unit answered: not restored",
       "old value 24.0", false, "ttyA:1: FAIL, 3 steps, 1 failed (stopped)\n0 of 1 units passed\n"},
      {"stopped after the unit answered the write back", 5, "PASS", "answered",
       "old value 24.0; written back, not read back: stopped", true,
       "ttyA:1: PASS, 3 steps, 0 failed\n1 of 1 units passed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlanLine line("ttyA");
    line.StopAfter(c.stopAfter);
    const PlanReport report = RunOn(line, Read("[[step]]\nname = \"set 26\"\nkind = \"write\"\n"
                                               "setpoint = \"temp_setpoint_c\"\nvalue = 26\nrestore = true\n"
                                               "[[step]]\nname = \"r\"\nkind = \"read\"\ncommand = \"0x42\"\n"));
    const UnitReport& unit = report.lines[0].units[0];
    ASSERT_EQ(unit.steps.size(), 3u);
    const StepOutcome& restore = unit.steps[2];
    EXPECT_STREQ(VerdictName(restore.verdict), c.restore);
    const ExpectationOutcome* write = FindCheck(restore, "write answer");
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->measured, c.measured);
    EXPECT_EQ(restore.note, c.note);
    // An answered write back counts as restored, so the unit passes even though the value was not
    // read again; the note says so.
    EXPECT_EQ(unit.Passed(), c.passed);
    EXPECT_EQ(PlanTable::Summary(report), c.summary);
  }
}

TEST(PlanRunnerTest, StopOnFailSkipsTheUnitsLaterStepsButStillRestores) {
  std::string text = kRestorePlan;
  // 28 is the length of the text being replaced and must change with it. If the text is not found,
  // replace throws and the test fails.
  text.replace(text.find("indoor_temp_c = { max = 20 }"), 28,
               "indoor_temp_c = { max = 20 }\nstop_on_fail = true");
  FakePlanLine line("ttyA");
  // The unit is copied out, since the report it belongs to is a temporary that ends with this
  // statement.
  const UnitReport unit = RunOn(line, Read(text)).lines[0].units[0];
  EXPECT_THAT(Names(unit), ElementsAre("set 26 PASS", "off PASS", "cold room FAIL", "maker SKIP",
                                       "restore off PASS", "restore set 26 PASS"));
  EXPECT_THAT(unit.steps[3].note, HasSubstr("step cold room failed"));
}

// Each unit takes four transactions: one for the read, three for read-info. The settings come
// before the first step, so a step inserted at the first "[[step]]" leaves them intact.
constexpr const char* kTwoStepPlan = R"(
[settings]
addresses = [1, 2]

[[step]]
name = "analog"
kind = "read"
command = "0x42"
indoor_temp_c = { min = 15, max = 35 }

[[step]]
name = "maker"
kind = "read-info"
manufacturer_name = "Zelvan Climate"
)";

TEST(PlanRunnerTest, AnUnansweredUnitFailsItsRemainingStepsAndTheNextUnitRuns) {
  FakePlanLine line("ttyA");
  line.Unit(1).silent = true;
  const PlanReport report = RunOn(line, Read(kTwoStepPlan));
  const std::vector<UnitReport>& units = report.lines[0].units;
  ASSERT_EQ(units.size(), 2u);
  // Once a step gets no answer, the unit's later steps are failed, not skipped, with a note naming
  // that step. The next unit is not affected.
  EXPECT_THAT(Names(units[0]), ElementsAre("analog FAIL", "maker FAIL"));
  EXPECT_EQ(FindCheck(units[0].steps[0], "answer")->measured, "no answer");
  EXPECT_EQ(units[0].steps[1].note, "the unit did not answer at step analog");
  EXPECT_TRUE(units[1].Passed());
  EXPECT_EQ(PlanExitStatus(report), kExitFailed);
}

TEST(PlanRunnerTest, RetriesGiveAUnitThatMissedOneTransactionAnotherChance) {
  for (const auto& [retries, verdict] : {std::pair{0, Verdict::kFail}, std::pair{1, Verdict::kPass}}) {
    // The line is built anew for each round because the silent transaction is used up by a run.
    FakePlanLine line("ttyA");
    line.Unit(1).silentTransactions = 1;
    const Plan plan = Read("[settings]\nretries = " + std::to_string(retries) +
                           "\n[[step]]\nname = \"a\"\nkind = \"read\"\ncommand = \"0x42\"\n");
    EXPECT_EQ(RunOn(line, plan).lines[0].units[0].steps[0].verdict, verdict) << retries;
  }
}

TEST(PlanRunnerTest, ALostPortFailsTheRestOfTheLineAndLeavesRestoresUndone) {
  std::string text = kTwoStepPlan;
  // The write goes in front of the other steps, so that the port is lost only when there is
  // already something to restore.
  text.insert(text.find("[[step]]"),
              "[[step]]\nname = \"set 26\"\nkind = \"write\"\nsetpoint = \"temp_setpoint_c\"\n"
              "value = 26\nrestore = true\n\n");
  FakePlanLine line("ttyA");
  line.LoseAfter(3);  // the pre-read, the write, the read-back; then the port is gone
  const PlanReport report = RunOn(line, Read(text));
  const LineReport& lost = report.lines[0];
  EXPECT_TRUE(lost.lost);
  // The write passed before the loss, so its restore is listed and fails: nothing can be put back
  // over a lost port.
  EXPECT_THAT(Names(lost.units[0]),
              ElementsAre("set 26 PASS", "analog FAIL", "maker FAIL", "restore set 26 FAIL"));
  EXPECT_EQ(FindCheck(lost.units[0].steps[1], "answer")->measured, "port lost");
  EXPECT_EQ(lost.units[0].steps[2].note, "port lost at step analog");
  EXPECT_EQ(FindCheck(lost.units[0].steps[3], "restore")->measured, "port lost: not restored");
  // The second unit's write was never carried out, so there is no old value and no restore entry.
  EXPECT_THAT(Names(lost.units[1]), ElementsAre("set 26 FAIL", "analog FAIL", "maker FAIL"));
  EXPECT_EQ(lost.units[1].abortReason, "port lost at unit ttyA:1");
  // Nothing more is sent after the loss, neither for the later steps nor for the second unit.
  EXPECT_EQ(line.Sent().size(), 3u);
  EXPECT_EQ(PlanExitStatus(report), kExitPortLost);
}

TEST(PlanRunnerTest, TwoLinesRunAtOnceAndTheReportKeepsThemApart) {
  Plan plan = Read(kTwoStepPlan);
  // Replaces the plan's ports with these two, in the order in which the inputs are given to Run
  // below.
  OverrideLines(plan, {"ttyA", "ttyB"}, {});
  FakePlanLine a("ttyA");
  FakePlanLine b("ttyB");
  b.Unit(2).SetWord(0x42, 0, 402);
  // Both lines report here at their first read. They can meet only if they run at the same time;
  // one after the other, the first would find nobody.
  test::Rendezvous meeting;
  a.MeetOnFirstRead([&] { meeting.Arrive(); });
  b.MeetOnFirstRead([&] { meeting.Arrive(); });
  std::vector<std::string> printed;
  // The callback adds to a plain vector without a lock, so it relies on the runner never calling
  // it from two lines at once.
  const PlanReport report = PlanRunner::Run(plan, {LineInput::Open(a), LineInput::Open(b)}, nullptr,
                                            [&](const StepOutcome& s) { printed.push_back(s.unit); });
  EXPECT_TRUE(meeting.Met()) << "the second line waited for the first";
  ASSERT_EQ(report.lines.size(), 2u);
  EXPECT_EQ(report.lines[0].name, "ttyA");
  EXPECT_EQ(report.lines[1].name, "ttyB");
  EXPECT_TRUE(report.lines[0].units[0].Passed() && report.lines[0].units[1].Passed());
  EXPECT_TRUE(report.lines[1].units[0].Passed());
  EXPECT_FALSE(report.lines[1].units[1].Passed());
  EXPECT_EQ(report.lines[1].units[1].Name(), "ttyB:2");
  EXPECT_EQ(a.Sent().size(), 8u);  // two units, 0x42 then 0x4F 0x50 0x51 each
  EXPECT_EQ(b.Sent().size(), 8u);
  // Two lines with two units of two steps each make eight calls. That this equals the requests per
  // line is chance.
  EXPECT_EQ(printed.size(), 8u);
  EXPECT_EQ(PlanExitStatus(report), kExitFailed);
}

TEST(PlanRunnerTest, AStopSkipsWhatIsLeftAndStillRestores) {
  std::string text = kRestorePlan;
  // The prompt goes in after both writes and before the failing read, so the stop finds two values
  // to restore.
  text.insert(text.find("[[step]]\nname = \"cold room\""),
              "[[step]]\nname = \"look\"\nkind = \"prompt\"\ntext = \"Stop now\"\n\n");
  FakePlanLine line("ttyA");
  FakePrompt prompt;
  std::stop_source stop;
  prompt.onAsk = [&] { stop.request_stop(); };
  const UnitReport unit = RunOn(line, Read(text), &prompt, stop.get_token()).lines[0].units[0];
  // The operator did answer, so the prompt itself passes; the steps after it are skipped, and the
  // restores run despite the stop.
  EXPECT_THAT(Names(unit), ElementsAre("set 26 PASS", "off PASS", "look PASS", "cold room SKIP",
                                       "maker SKIP", "restore off PASS", "restore set 26 PASS"));
  // No step failed, but steps skipped by a stop keep the unit from passing, unlike a prompt
  // skipped for want of a terminal.
  EXPECT_FALSE(unit.Passed());
}

// Nothing failed, but the last step never got its answer: not a pass.
TEST(PlanRunnerTest, AUnitWhoseLastStepTheStopCutShortDoesNotPass) {
  FakePlanLine line("ttyA");
  FakePrompt prompt;
  std::stop_source stop;
  prompt.onAsk = [&] { stop.request_stop(); };
  // A false answer means the run was stopped while asking, so the prompt counts as skipped, not as
  // failed.
  prompt.answer = false;
  const Plan plan = Read("[[step]]\nname = \"a\"\nkind = \"read\"\ncommand = \"0x42\"\n"
                         "[[step]]\nname = \"look\"\nkind = \"prompt\"\ntext = \"Stop now\"\n");
  const UnitReport unit = RunOn(line, plan, &prompt, stop.get_token()).lines[0].units[0];
  EXPECT_THAT(Names(unit), ElementsAre("a PASS", "look SKIP"));
  EXPECT_EQ(unit.abortReason, "stopped");
  EXPECT_FALSE(unit.Passed());
}

TEST(PlanRunnerTest, APortThatDidNotOpenIsReportedAndMakesTheRunABadPort) {
  FakePlanLine b("ttyB");
  Plan plan = Read(kTwoStepPlan);
  OverrideLines(plan, {"ttyA", "ttyB"}, {});
  const PlanReport report = PlanRunner::Run(
      plan, {LineInput::NotOpened("ttyA", "no such port"), LineInput::Open(b)}, nullptr, nullptr);
  // The unopened line keeps its place in the report but has no units. The other line still runs in
  // full, though the exit status is that of the bad port.
  EXPECT_TRUE(report.lines[0].openFailed);
  EXPECT_TRUE(report.lines[0].units.empty());
  EXPECT_EQ(report.lines[1].units.size(), 2u);
  EXPECT_EQ(PlanExitStatus(report), kExitBadPlanOrPort);
}

}  // namespace
}  // namespace zelvan::plan
