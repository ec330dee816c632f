// zelvan-cli test against the simulator: each step kind passes and fails
// for the reason the unit gives it, writes are put back whatever happened,
// a lost port and a signal end the run as they should, a bad plan is refused
// before anything is sent, two ports run side by side, the example plans
// pass, and the JUnit file is what report viewers read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/JunitXml.h"
#include "support/CliTestSupport.h"
#include "support/TempDir.h"

namespace zelvan::plan {
namespace {

namespace fs = std::filesystem;
using e2e::CliProcess;
using e2e::CliResult;
using e2e::JsonDoc;
using e2e::SimProcess;
using e2e::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads the file's bytes as they are, white space and line ends kept, because the iterators bypass
// formatted extraction. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A step's outcome as the JSON report has it, found by its name.
struct StepSeen {
  // Stays false when no step of that name was reported for the unit. The verdict is then empty and
  // equals none of PASS, FAIL and SKIP, so a test that checks only the verdict still fails.
  bool found = false;
  std::string verdict, note;
  std::vector<std::string> checks;  // "name=measured VERDICT"
};

// Finds a step by probing paths such as "lines[0].units[1].steps[2].step" with rising indices. The
// document is looked up by whole path, so the first index without an entry marks the end of a
// list. The unit is named as the report names it, port path and address joined by a colon. The
// first step of that name wins, so plans need distinct names for the steps a test looks up.
StepSeen FindStep(const JsonDoc& doc, const std::string& unit, const std::string& step) {
  StepSeen seen;
  for (int l = 0; doc.leaves.count("lines[" + std::to_string(l) + "].line") != 0; ++l) {
    for (int u = 0;; ++u) {
      const std::string at = "lines[" + std::to_string(l) + "].units[" + std::to_string(u) + "].";
      // No unit at this index means the line's list is over, and the search goes on with the next
      // line. A unit of another name is only passed over.
      if (doc.Text(at + "unit") == "<absent>") break;
      if (doc.Text(at + "unit") != unit) continue;
      for (int s = 0; doc.Text(at + "steps[" + std::to_string(s) + "].step") != "<absent>"; ++s) {
        const std::string st = at + "steps[" + std::to_string(s) + "].";
        if (doc.Text(st + "step") != step) continue;
        seen.found = true;
        seen.verdict = doc.Text(st + "verdict");
        seen.note = doc.Text(st + "note");
        for (int c = 0; doc.Text(st + "checks[" + std::to_string(c) + "].name") != "<absent>"; ++c) {
          const std::string ch = st + "checks[" + std::to_string(c) + "].";
          // Builds the text the tests match on, for example "indoor_temp_c=25.3 PASS". The
          // expected fragments in kStepCases and in the tests below depend on this exact spacing.
          seen.checks.push_back(doc.Text(ch + "name") + "=" + doc.Text(ch + "measured") + " " +
                                doc.Text(ch + "verdict"));
        }
        return seen;
      }
    }
  }
  // Nothing matched: found is false and the strings and checks are empty.
  return seen;
}

// Joins the checks into one text, so that a fragment can be looked for in whichever check holds it
// and a failed expectation can print them all. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += item + "; ";
  return out;
}

// Runs `plan` on the simulator's port with --json (and `extra`).
CliResult RunPlan(const SimProcess& sim, const TempDir& dir, const std::string& plan,
                  std::vector<std::string> extra = {}) {
  // The port and --json are given ahead of the word test, and the plan's path follows it. Whatever
  // is in extra lands after the path, so it can only hold options that are accepted there.
  std::vector<std::string> args = {"--port", sim.PortPath(), "--json", "test",
                                   dir.Write("plan.toml", plan)};
  args.insert(args.end(), extra.begin(), extra.end());
  return e2e::RunCli(args, e2e::kCliTimeoutMs);
}

// One row of the table below: how the simulator is started, the step it is given and what the
// report must say of it. Rows share no state, as each gets its own simulator.
struct StepCase {
  const char* what;
  std::vector<std::string> simArgs;
  const char* step;     // the [[step]] body after its name
  const char* verdict;  // "PASS", "FAIL", "SKIP"
  const char* shows;    // part of one check, "name=measured VERDICT"
};

// Goes in front of the first [[step]]: in TOML a key belongs to the table header above it, so the
// setting would become part of a step if it came later. The closing newline lets a header follow
// directly.
constexpr const char* kFast = "[settings]\nfast = true\n";

// The steps pass through two levels of escaping: four backslashes here are two in the plan file,
// and TOML reads those as one, which leaves the regex ^V1\. with a literal dot. Where the measured
// value varies from run to run, the expected text stops short of it: "max_answer_ms=" leaves out
// the time, and "12:00:0" leaves out the last digit of the seconds, since the clock may run on
// before it is read back.
const StepCase kStepCases[] = {
    {"read-info with our firmware", {"--steady"},
     "kind = \"read-info\"\nsoftware_version = { regex = \"^V1\\\\.\" }\nprotocol_version = \"0x21\"",
     "PASS", "software_version=V1.0 PASS"},
    {"read-info with another maker", {"--steady"},
     "kind = \"read-info\"\nmanufacturer_name = \"Other Co\"", "FAIL",
     "manufacturer_name=Zelvan Sim 泽尔文 FAIL"},
    {"read within range", {"--steady"}, "kind = \"read\"\nindoor_temp_c = { min = 15, max = 35 }",
     "PASS", "indoor_temp_c=25.3 PASS"},
    {"read out of range", {"--steady"}, "kind = \"read\"\nindoor_temp_c = { max = 20 }", "FAIL",
     "indoor_temp_c=25.3 FAIL"},
    {"no alarm raised", {"--steady"}, "kind = \"read\"\ncommand = \"0x82\"\nalarms = \"none\"", "PASS",
     "alarms=none raised PASS"},
    {"an alarm against none", {"--steady", "--alarms", "01,00,00"},
     "kind = \"read\"\ncommand = \"0x82\"\nalarms = \"none\"", "FAIL", "alarm_high_pressure"},
    {"a required alarm raised", {"--steady", "--alarms", "00,00,40"},
     "kind = \"read\"\ncommand = \"0x82\"\nalarms = { raised = [\"alarm_water_on_floor\"] }", "PASS",
     "alarm_water_on_floor=raised PASS"},
    {"a required alarm not raised", {"--steady"},
     "kind = \"read\"\ncommand = \"0x82\"\nalarms = { raised = [\"alarm_water_on_floor\"] }", "FAIL",
     "alarm_water_on_floor=not raised FAIL"},
    {"answers in time", {"--steady"}, "kind = \"read\"\ncommand = \"0x42\"\nmax_answer_ms = 150",
     "PASS", "max_answer_ms="},
    {"answers too slowly", {"--steady", "--delay", "250"},
     "kind = \"read\"\ncommand = \"0x42\"\nmax_answer_ms = 150", "FAIL", "max_answer_ms="},
    {"a command the unit ignores", {"--steady", "--silent", "43"},
     "kind = \"read\"\ncommand = \"0x43\"\npower_state = \"on\"", "FAIL", "answer=no answer FAIL"},
    {"a garbled answer", {"--steady", "--corrupt", "1"},
     "kind = \"read\"\ncommand = \"0x42\"\nindoor_temp_c = { min = 0 }", "FAIL",
     "answer=bad answer (bad_checksum) FAIL"},
    {"a set-point taken and read back", {"--steady"},
     "kind = \"write\"\nsetpoint = \"temp_setpoint_c\"\nvalue = 27", "PASS", "temp_setpoint_c=27.0 PASS"},
    {"a set-point write the unit ignores", {"--steady", "--silent", "49"},
     "kind = \"write\"\nsetpoint = \"temp_setpoint_c\"\nvalue = 27", "FAIL", "answer=no answer FAIL"},
    {"the clock set to now", {"--steady"}, "kind = \"write\"\nclock = \"now\"", "PASS",
     "module_clock="},
    {"the clock set to a date", {"--steady"}, "kind = \"write\"\nclock = 2030-06-01T12:00:00",
     "PASS", "module_clock=2030-06-01 12:00:0"},
    {"switched off", {"--steady"}, "kind = \"write\"\npower = \"off\"", "PASS",
     "power_state=0 (off) PASS"},
    {"a plain wait", {"--steady"}, "kind = \"wait\"\nseconds = 0.2", "PASS", "wait="},
    {"a wait until met", {"--steady"},
     "kind = \"wait\"\nuntil = { indoor_temp_c = { min = 20 } }\ninterval_s = 0.2", "PASS",
     "indoor_temp_c=25.3 PASS"},
    {"a wait until never met", {"--steady"},
     "kind = \"wait\"\nuntil = { indoor_temp_c = { max = 20 } }\ntimeout_s = 1\ninterval_s = 0.3",
     "FAIL", "indoor_temp_c=25.3 FAIL"},
    {"a prompt without a terminal", {"--steady"}, "kind = \"prompt\"\ntext = \"Fan turning?\"", "SKIP",
     "prompt=skipped: no terminal SKIP"},
};

// Each row gets a fresh simulator, so a set-point, clock or power state written by one row cannot
// reach the next. An ASSERT that fails ends the whole table, while an EXPECT lets the remaining
// rows run.
TEST(CliPlan, EveryStepKindPassesAndFailsForTheReasonTheUnitGives) {
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE(c.what);
    SimProcess sim(c.simArgs);
    ASSERT_TRUE(sim.Started());
    TempDir dir;
    // The step is always named "it", which is how FindStep picks it out; the row supplies only the
    // lines after the name.
    const CliResult run =
        RunPlan(sim, dir, std::string(kFast) + "[[step]]\nname = \"it\"\n" + c.step + "\n");
    ASSERT_TRUE(run.finished);
    const JsonDoc doc = e2e::LastJson(run.lines);
    ASSERT_TRUE(doc.ok) << doc.error << "\n" << run.err;
    // The plan gives no addresses, and the unit is then reported under address 1.
    const StepSeen step = FindStep(doc, sim.PortPath() + ":1", "it");
    ASSERT_TRUE(step.found);
    EXPECT_EQ(step.verdict, c.verdict) << Joined(step.checks);
    EXPECT_THAT(Joined(step.checks), HasSubstr(c.shows));
    // Only FAIL makes the run exit with 1. A skipped step, such as the prompt without a terminal,
    // leaves the exit code at 0, just as a passed one does.
    EXPECT_EQ(run.exitCode, std::string(c.verdict) == "FAIL" ? 1 : 0) << run.err;
  }
}

// A unit 1.3 s late at 9600 baud: its answer to the first request comes in
// a later attempt's wait and looks like that attempt's own, but the step's
// answer time runs from its first request.
TEST(CliPlan, AUnitThatAnswersLateAcrossAttemptsFailsMaxAnswerMs) {
  // Runs once with the settings left at their defaults and once with fast on. The empty string
  // starts with its terminator, so the trace below reads "fixed" for it.
  for (const char* settings : {"", kFast}) {
    SCOPED_TRACE(*settings ? "fast" : "fixed");
    SimProcess sim({"--steady", "--delay", "1300"});
    ASSERT_TRUE(sim.Started());
    TempDir dir;
    const CliResult run = RunPlan(sim, dir, std::string(settings) +
        "[[step]]\nname = \"it\"\nkind = \"read\"\ncommand = \"0x42\"\nmax_answer_ms = 500\n");
    ASSERT_TRUE(run.finished);
    const StepSeen step = FindStep(e2e::LastJson(run.lines), sim.PortPath() + ":1", "it");
    EXPECT_EQ(step.verdict, "FAIL") << Joined(step.checks);
    // A time from 1300 to 1399 ms fits this text: the 1300 ms delay plus less than 100 ms for
    // everything else. Had the time been counted from the later attempt in whose wait the answer
    // came, it would be shorter and the text would not match.
    EXPECT_THAT(Joined(step.checks), HasSubstr("max_answer_ms=13"));
    EXPECT_EQ(run.exitCode, 1);
  }
}

// The unit's set-point as a separate console reads it afterwards.
long long SetpointNow(const SimProcess& sim) {
  // Asks the unit itself in a process of its own, so the result does not rest on what the plan's
  // report claims. It is called once the plan's run has ended and let go of the port. The value is
  // in tenths: 240 is 24.0 degrees.
  const CliResult read = e2e::RunOn(sim, {"--json", "send", "47"});
  return e2e::LastJson(read.lines).Int("deviceData.tempSetpoint");
}

// The simulator reads 25.3 in steady mode, so a maximum of 20 is sure to fail the second step.
// With stop_on_fail there, the third step must not run, and the first step's restore is still due.
constexpr const char* kWriteThenFail = R"(
[settings]
fast = true
[[step]]
name = "set-point 27"
kind = "write"
setpoint = "temp_setpoint_c"
value = 27
restore = true
[[step]]
name = "too warm"
kind = "read"
command = "0x42"
indoor_temp_c = { max = 20 }
stop_on_fail = true
[[step]]
name = "never run"
kind = "read"
command = "0x43"
)";

// Checks the restore from both sides: the report must show it passed with the old value 24.0, and
// a separate read afterwards must find 24.0 and not the 27 that was written.
TEST(CliPlan, AWriteIsPutBackAfterAFailingStepThatStopsTheUnit) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  TempDir dir;
  const CliResult run = RunPlan(sim, dir, kWriteThenFail);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  const JsonDoc doc = e2e::LastJson(run.lines);
  const std::string unit = sim.PortPath() + ":1";
  EXPECT_EQ(FindStep(doc, unit, "too warm").verdict, "FAIL");
  EXPECT_EQ(FindStep(doc, unit, "never run").verdict, "SKIP");
  // A restore is reported as a step of its own, named "restore " and then the name of the step
  // that wrote.
  const StepSeen restore = FindStep(doc, unit, "restore set-point 27");
  EXPECT_EQ(restore.verdict, "PASS") << Joined(restore.checks);
  EXPECT_THAT(restore.note, HasSubstr("old value 24.0"));
  EXPECT_EQ(SetpointNow(sim), 240);  // tenths
}

// The plan runs for two addresses on one line, so that a port lost at the first leaves a whole
// unit that never started. The write asks for a restore, which cannot be carried out by then.
constexpr const char* kLongPlan = R"(
[settings]
fast = true
addresses = [1, 2]
[[step]]
name = "set-point 27"
kind = "write"
setpoint = "temp_setpoint_c"
value = 27
restore = true
[[step]]
name = "readings"
kind = "read"
repeat = 5
[[step]]
name = "after"
kind = "read-info"
)";

// The unit hangs up after the write and a few reads.
TEST(CliPlan, APortLostMidPlanFailsEveryStepLeftWithThatReasonAndExitsThree) {
  // The count has to end the connection inside the readings step. Too low, and the write would not
  // pass; too high, and the five repeats would finish before the port is lost. Changing the steps
  // of kLongPlan may call for another number.
  SimProcess sim({"--steady", "--address", "1,2", "--hangup-after", "6"});
  ASSERT_TRUE(sim.Started());
  TempDir dir;
  const CliResult run = RunPlan(sim, dir, kLongPlan);
  ASSERT_TRUE(run.finished);
  // A lost port has its own exit code, which takes precedence over the 1 that failed steps alone
  // would give.
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_THAT(run.err, HasSubstr("was lost"));
  const JsonDoc doc = e2e::LastJson(run.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Raw("lines[0].lost"), "true");
  const std::string first = sim.PortPath() + ":1";
  EXPECT_EQ(FindStep(doc, first, "set-point 27").verdict, "PASS");
  const StepSeen readings = FindStep(doc, first, "readings");
  EXPECT_EQ(readings.verdict, "FAIL");
  EXPECT_THAT(Joined(readings.checks), HasSubstr("answer=port lost FAIL"));
  // A step that had not begun when the port went is a FAIL, not a SKIP, and its note names the
  // step at which the port was lost. The restore is failed too, so nobody takes the old set-point
  // to be back in place.
  const StepSeen after = FindStep(doc, first, "after");
  EXPECT_EQ(after.verdict, "FAIL");
  EXPECT_THAT(after.note, HasSubstr("port lost at step readings"));
  EXPECT_THAT(Joined(FindStep(doc, first, "restore set-point 27").checks),
              HasSubstr("port lost: not restored FAIL"));
  // The unit after it on the line is not run, and says why.
  EXPECT_THAT(FindStep(doc, sim.PortPath() + ":2", "set-point 27").note,
              HasSubstr("port lost at unit " + first));
}

// Counts the lines that begin with "rx ", moving from one line start to the next. For "rx a\ntx
// b\nrx c\n" it looks at offsets 0, 5 and 10 and returns 2; offset 15 is the end. An empty trace
// gives 0.
int RequestsTraced(const std::string& trace) {
  int n = 0;
  for (size_t at = 0; at < trace.size(); at = trace.find('\n', at) + 1) {
    if (trace.compare(at, 3, "rx ") == 0) ++n;
    // Needed when the last line has no newline: find then returns npos, adding 1 wraps to 0, and
    // the loop would start over from the beginning for ever.
    if (trace.find('\n', at) == std::string::npos) break;
  }
  return n;
}

struct BadPlanCase {
  const char* what;
  const char* plan;
  const char* place;    // file:line:column
  const char* message;  // part of the error
};

TEST(CliPlan, ABadPlanIsRefusedWithItsPlaceBeforeAnythingIsSent) {
  // The places point at what is wrong. "[[step]" is 7 characters long, so the bracket is missed at
  // column 8; in kind = "flash" the value starts at column 8; an unknown value name is reported at
  // the key itself, column 1.
  const BadPlanCase cases[] = {
      {"a syntax error", "[[step]\nname = \"a\"\n", "plan.toml:1:8:", "expected ']'"},
      {"an unknown step kind", "[[step]]\nname = \"a\"\nkind = \"flash\"\n", "plan.toml:3:8:",
       "unknown step kind flash (the kinds are: read-info, read, write, wait, prompt)"},
      {"a value that does not exist",
       "[[step]]\nname = \"a\"\nkind = \"read\"\nindoor_temp = { min = 1 }\n", "plan.toml:4:1:",
       "no value is named indoor_temp; the values are: indoor_temp_c, indoor_humidity_pct,"},
  };
  for (const BadPlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    SimProcess sim({"--steady", "--trace"});
    ASSERT_TRUE(sim.Started());
    TempDir dir;
    const CliResult run = RunPlan(sim, dir, c.plan);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr(std::string("zelvan-cli: ") + dir.Path() + "/" + c.place));
    EXPECT_THAT(run.err, HasSubstr(c.message));
    // Even with --json a refused plan prints nothing on standard output; the reason is on standard
    // error alone.
    EXPECT_TRUE(run.lines.empty());
    // A console of our own proves the simulator has read all that came:
    // its request is the only one.
    EXPECT_EQ(e2e::RunOn(sim, {"send", "47"}).exitCode, 0);
    EXPECT_EQ(RequestsTraced(sim.TakeStderr()), 1);
  }
}

// A plan of `steps` plain waits.
std::string Waits(int steps) {
  // The steps share one name and wait no time, since only their number matters: 10001 is the first
  // count over the limit of 10000.
  std::string plan;
  for (int i = 0; i < steps; ++i) plan += "[[step]]\nname = \"w\"\nkind = \"wait\"\nseconds = 0\n";
  return plan;
}

std::string OneStep(const std::string& body) { return "[[step]]\nname = \"s\"\n" + body + "\n"; }

// `lines` [[line]] tables and `addresses` addresses in [settings], then one read.
std::string Lines(int lines, int addresses) {
  std::string plan = "[settings]\naddresses = [1";
  for (int i = 1; i < addresses; ++i) plan += ", 1";
  plan += "]\n";
  for (int i = 0; i < lines; ++i) plan += "[[line]]\nport = \"/dev/ttyS" + std::to_string(i) + "\"\n";
  return plan + OneStep("kind = \"read\"");
}

// Whatever the path names, the plan is refused at once with the file and the
// reason: a FIFO would hold the open for ever and /dev/zero never ends. The
// values take the ranges the command line takes, named by line and column.
TEST(CliPlan, APathThatIsNotAPlanOrAValueOutOfRangeIsRefusedWithItsReasonAndExitTwo) {
  const TempDir dir;
  const std::string fifo = dir.Path() + "/fifo.toml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string write = "kind = \"write\"\nclock = ";
  // The whole table is built before the first run, so the files exist side by side in one folder
  // and each needs a name of its own.
  const struct {
    const char* what;
    std::string path;
    std::string err;  // the whole of stderr
  } cases[] = {
      {"a device that never ends", "/dev/zero",
       "zelvan-cli: /dev/zero: is not a regular file, so it cannot be a plan\n"},
      {"a FIFO nobody writes", fifo, "zelvan-cli: " + fifo + ": is not a regular file, so it cannot be a plan\n"},
      {"a directory", dir.Path(), "zelvan-cli: " + dir.Path() + ": is a directory, not a plan file\n"},
      {"a missing file", dir.Path() + "/none.toml",
       "zelvan-cli: " + dir.Path() + "/none.toml: cannot read the plan: No such file or directory\n"},
      {"a file over 4 MiB", dir.Write("big.toml", std::string(4 * 1024 * 1024 + 1, '#')),
       "zelvan-cli: " + dir.Path() + "/big.toml: is larger than 4 MiB, the most a plan may be\n"},
      {"more steps than a plan takes", dir.Write("many.toml", Waits(10001)),
       "zelvan-cli: " + dir.Path() + "/many.toml:1:1: the plan has 10001 steps; a plan takes at most "
       "10000 (use repeat for a long run)\n"},
      {"more lines than a plan takes", dir.Write("lines.toml", Lines(65, 1)),
       "zelvan-cli: " + dir.Path() + "/lines.toml:3:1: the plan has 65 lines; a plan takes at most 64\n"},
      {"more addresses than there are", dir.Write("addresses.toml", Lines(1, 257)),
       "zelvan-cli: " + dir.Path() + "/addresses.toml:2:13: addresses must be a list of at most 256 "
       "addresses from 0 to 255\n"},
      {"a wait of nan seconds", dir.Write("nan.toml", OneStep("kind = \"wait\"\nseconds = nan")),
       "zelvan-cli: " + dir.Path() + "/nan.toml:4:11: seconds must be a number from 0 to 1e+07\n"},
      {"a wait of inf seconds", dir.Write("inf.toml", OneStep("kind = \"wait\"\nseconds = inf")),
       "zelvan-cli: " + dir.Path() + "/inf.toml:4:11: seconds must be a number from 0 to 1e+07\n"},
      {"a wait of negative seconds", dir.Write("neg.toml", OneStep("kind = \"wait\"\nseconds = -1")),
       "zelvan-cli: " + dir.Path() + "/neg.toml:4:11: seconds must be a number from 0 to 1e+07\n"},
      {"a value expected to be nan", dir.Write("nanv.toml", OneStep("kind = \"read\"\nindoor_temp_c = nan")),
       "zelvan-cli: " + dir.Path() + "/nanv.toml:4:17: indoor_temp_c must be a finite number\n"},
      {"a clock before 2000", dir.Write("y1999.toml", OneStep(write + "1999-12-31T23:00:00")),
       "zelvan-cli: " + dir.Path() + "/y1999.toml:4:9: clock needs a year from 2000 to 2099; 1999 is "
       "outside that range\n"},
      {"a clock after 2099", dir.Write("y2100.toml", OneStep(write + "2100-01-01T00:00:00")),
       "zelvan-cli: " + dir.Path() + "/y2100.toml:4:9: clock needs a year from 2000 to 2099; 2100 is "
       "outside that range\n"},
      {"30 February", dir.Write("feb30.toml", OneStep(write + "2027-02-30T08:00:00")),
       "zelvan-cli: " + dir.Path() + "/feb30.toml:4:19: Error while parsing date: expected day between 1 "
       "and 28 (inclusive), saw 30\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No simulator is started: the plan must be refused before the port matters, so /dev/null will
    // do. The timeout turns a read that hangs into a failed assertion.
    const CliResult run = e2e::RunCli({"--port", "/dev/null", "test", c.path}, e2e::kCliTimeoutMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    // Compares all of standard error, so a second message or a complaint about the port would fail
    // the case as well.
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.lines.empty());
  }
}

// The write times of a recording's frames, as written (ISO 8601 sorts).
std::vector<std::string> FrameTimes(const std::string& folder) {
  // Takes the text before the first comma of each row. If the file cannot be opened the list is
  // empty, and the size checks in the test catch that before front() and back() are used.
  std::ifstream in(folder + "/frames.csv");
  std::vector<std::string> times;
  std::string row;
  std::getline(in, row);  // the header
  while (std::getline(in, row)) times.push_back(row.substr(0, row.find(',')));
  return times;
}

std::vector<std::string> Subfolders(const std::string& dir) {
  std::vector<std::string> out;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (entry.is_directory()) out.push_back(entry.path().string());
  // Directory iteration has no defined order; sorting makes the result the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// The one-second pause sets the two reads well apart, which makes an overlap of the two lines
// visible in the write times. The last read is bound to fail, so that the reports have a failure
// to show for each port.
constexpr const char* kTwoReadsApart = R"(
[settings]
fast = true
[[step]]
name = "before"
kind = "read"
command = "0x42"
[[step]]
name = "pause"
kind = "wait"
seconds = 1
[[step]]
name = "after"
kind = "read"
command = "0x42"
indoor_temp_c = { max = 20 }
)";

// Each line's reads come before and after a pause: the lines ran side by
// side when each line's first read came before the other's last.
TEST(CliPlan, TwoPortsRunSideBySideAndTheReportKeepsThemApart) {
  // Checks one run in three places: the JSON output, the recording of each line and the JUnit
  // file. The plan names no lines, so the two --port options make them, in the order given.
  SimProcess a({"--steady"});
  SimProcess b({"--steady"});
  ASSERT_TRUE(a.Started() && b.Started());
  TempDir dir;
  const std::string junit = dir.Path() + "/junit.xml";
  fs::create_directory(dir.Path() + "/rec");
  const CliResult run = e2e::RunCli(
      {"--port", a.PortPath(), "--port", b.PortPath(), "--json", "--record", dir.Path() + "/rec",
       "test", dir.Write("plan.toml", kTwoReadsApart), "--junit", junit},
      e2e::kCliTimeoutMs);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1) << run.err;  // "after" fails on both
  const JsonDoc doc = e2e::LastJson(run.lines);
  EXPECT_EQ(doc.Text("lines[0].line"), a.PortPath());
  EXPECT_EQ(doc.Text("lines[1].line"), b.PortPath());
  EXPECT_EQ(FindStep(doc, a.PortPath() + ":1", "after").verdict, "FAIL");
  EXPECT_EQ(FindStep(doc, b.PortPath() + ":1", "before").verdict, "PASS");

  const std::vector<std::string> folders = Subfolders(dir.Path() + "/rec");
  ASSERT_EQ(folders.size(), 2u);
  const std::vector<std::string> first = FrameTimes(folders[0]);
  const std::vector<std::string> second = FrameTimes(folders[1]);
  // One frame for "before" and one for "after"; the pause sends nothing. A repeated request would
  // add a row and fail here.
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  // Two spans overlap when each starts before the other ends. With reads at 0.0 and 1.1 s on one
  // line and 0.1 and 1.2 s on the other, both comparisons hold. Run one after the other, say 0.0
  // and 1.1, then 1.2 and 2.3, one of them fails. The test is symmetric, so it does not matter
  // which folder belongs to which port.
  EXPECT_LT(first.front(), second.back());
  EXPECT_LT(second.front(), first.back());
  for (const std::string& folder : folders) {
    // Each folder holds the report of the whole run, not of its own line, so both must equal the
    // file named by --junit.
    EXPECT_EQ(ReadFile(folder + "/report.xml"), ReadFile(junit));
    EXPECT_THAT(ReadFile(folder + "/report.txt"), HasSubstr("0 of 2 units passed"));
  }

  const test::XmlDoc xml = test::ParseXml(ReadFile(junit));
  ASSERT_TRUE(xml);
  EXPECT_TRUE(test::ValidAgainstSchema(xml.get()));
  // One suite per unit. XPath counts from 1, so testsuite[2] is the second port, the one the JSON
  // has as lines[1]. The two failures are the "after" step of each port.
  EXPECT_EQ(test::Count(xml.get(), "/testsuites/testsuite"), 2);
  EXPECT_EQ(test::Text(xml.get(), "/testsuites/testsuite[2]/@name"), b.PortPath() + ":1");
  EXPECT_EQ(test::Count(xml.get(), "//testcase/failure"), 2);
  EXPECT_THAT(test::Text(xml.get(), "//testcase/failure/@message"), HasSubstr("25.3"));
}

// The wait of 600 s is there to be interrupted: the run can end in time only if the signal cuts it
// short. The step after it shows that nothing more is started.
constexpr const char* kWriteThenWait = R"(
[settings]
fast = true
[[step]]
name = "set-point 27"
kind = "write"
setpoint = "temp_setpoint_c"
value = 27
restore = true
[[step]]
name = "long wait"
kind = "wait"
seconds = 600
[[step]]
name = "later"
kind = "read"
)";

TEST(CliPlan, ASignalEndsTheUnitAtItsStepAndTheWritesAreStillPutBack) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  TempDir dir;
  CliProcess cli({"--port", sim.PortPath(), "--json", "test", dir.Write("plan.toml", kWriteThenWait)});
  // The signal has to wait until the write is reported; sent earlier, it could end the run with
  // nothing to put back.
  ASSERT_TRUE(cli.WaitForLine([](const std::string& line) { return line.find("set-point 27") != std::string::npos; },
                              e2e::kCliTimeoutMs));
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.Finish(e2e::kCliTimeoutMs)) << "the signal did not end the wait";
  // The shell's convention for a process ended by a signal: SIGINT is 2, so the code is 130.
  EXPECT_EQ(cli.ExitCode(), 128 + SIGINT);
  const JsonDoc doc = e2e::LastJson(cli.Lines());
  const std::string unit = sim.PortPath() + ":1";
  // The step that was cut short and the one never begun are both skipped, not failed, while the
  // restore still runs and passes.
  EXPECT_EQ(FindStep(doc, unit, "long wait").verdict, "SKIP");
  EXPECT_EQ(FindStep(doc, unit, "later").verdict, "SKIP");
  EXPECT_EQ(FindStep(doc, unit, "restore set-point 27").verdict, "PASS");
  EXPECT_EQ(doc.Int("unitsPassed"), 0);  // stopped, not tested through
  EXPECT_EQ(SetpointNow(sim), 240);
}

// Waits at most 10 s for the simulator's trace to show `n` requests that
// start with `frame`.
bool WaitForRequests(SimProcess& sim, const std::string& frame, int n) {
  // Output is gathered over all looks and searched from the start each time, so a request whose
  // line arrives in two pieces is found once it is whole.
  std::string trace;
  for (int look = 0; look < 1000; ++look) {
    trace += sim.TakeStderr();
    int seen = 0;
    for (size_t at = trace.find("rx " + frame); at != std::string::npos; at = trace.find("rx " + frame, at + 1))
      ++seen;
    // At least n, not exactly n: more requests may have arrived between two looks.
    if (seen >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The second signal comes while the restore's write waits out its fixed
// wait, its answer already in: the unit put the value back, and the report
// says so rather than "stopped".
TEST(CliPlan, ASecondSignalDuringARestoreReportsTheWriteTheUnitAnswered) {
  SimProcess sim({"--steady", "--trace"});
  ASSERT_TRUE(sim.Started());
  TempDir dir;
  std::string plan = kWriteThenWait;
  // Replaces the 11 characters of "fast = true". With fast off the restore's write sits out a
  // fixed wait, and that is the span in which the second signal must land. The text has to be in
  // kWriteThenWait, or replace throws for a position past the end.
  plan.replace(plan.find("fast = true"), 11, "fast = false");
  CliProcess cli({"--port", sim.PortPath(), "--json", "test", dir.Write("plan.toml", plan)});
  ASSERT_TRUE(cli.WaitForLine([](const std::string& line) { return line.find("set-point 27") != std::string::npos; },
                              e2e::kCliTimeoutMs));
  cli.Signal(SIGINT);
  ASSERT_TRUE(WaitForRequests(sim, "~21016049", 2));  // the write, then its restore
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.Finish(e2e::kCliTimeoutMs));
  EXPECT_EQ(cli.ExitCode(), 128 + SIGINT);
  const JsonDoc doc = e2e::LastJson(cli.Lines());
  const StepSeen restore = FindStep(doc, sim.PortPath() + ":1", "restore set-point 27");
  EXPECT_EQ(restore.verdict, "PASS") << Joined(restore.checks);
  EXPECT_THAT(Joined(restore.checks), HasSubstr("write answer=answered PASS"));
  EXPECT_EQ(doc.Int("unitsPassed"), 0);  // stopped, not tested through
  EXPECT_EQ(SetpointNow(sim), 240);
}

// A format string for snprintf: the %s takes true or false, and a percent sign added to the plan
// would have to be doubled.
constexpr const char* kOneRead = R"(
[settings]
fast = %s
[[step]]
name = "analog"
kind = "read"
command = "0x42"
)";

// Every answer comes after the wait for it is over, before the next
// attempt's wait is: taken then, it would pass for that attempt's own.
TEST(CliPlan, AnAnswerThatComesTooLateNeverPassesForALaterRequests) {
  // Both ways of waiting must turn the late answer away, so the step fails with "no answer" and
  // not with a value or a bad answer.
  for (const char* fast : {"true", "false"}) {
    SCOPED_TRACE(std::string("fast = ") + fast);
    SimProcess sim({"--steady", "--delay", "650"});
    ASSERT_TRUE(sim.Started());
    TempDir dir;
    char plan[256];
    std::snprintf(plan, sizeof plan, kOneRead, fast);
    const CliResult run = RunPlan(sim, dir, plan);
    ASSERT_TRUE(run.finished);
    const StepSeen analog = FindStep(e2e::LastJson(run.lines), sim.PortPath() + ":1", "analog");
    EXPECT_EQ(analog.verdict, "FAIL");
    EXPECT_THAT(Joined(analog.checks), HasSubstr("answer=no answer FAIL"));
    EXPECT_EQ(run.exitCode, 1);
  }
}

// The shipped plans, each against the simulator; the soak test shortened to
// minutes' worth of seconds by the settings it is read with here.
std::string Shortened(std::string plan) {
  // Replaces every match, and a pattern also matches the start of a longer number: "seconds = 300"
  // would become "seconds = 10". A text that is not in the plan is passed over silently, so the
  // caller has to check that the shortening took effect.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"repeat = 360", "repeat = 2"}, {"timeout_s = 600", "timeout_s = 120"},
           {"interval_s = 10", "interval_s = 1"}, {"seconds = 30", "seconds = 1"}})
    plan = std::regex_replace(plan, std::regex(from), to);
  return plan;
}

TEST(CliPlan, PresenceAndEndOfLinePassOnTheSimulator) {
  SimProcess sim({"--address", "1,2,3"});
  ASSERT_TRUE(sim.Started());
  for (const char* name : {"presence.toml", "end-of-line.toml"}) {
    SCOPED_TRACE(name);
    const CliResult run = e2e::RunCli(
        {"--port", sim.PortPath(), "--json", "test", std::string(ZELVAN_PLANS_DIR) + "/" + name},
        e2e::kCliTimeoutMs);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const JsonDoc doc = e2e::LastJson(run.lines);
    EXPECT_EQ(doc.Int("failures"), 0);
    // The presence plan covers three units, which is why the simulator answers at addresses 1, 2
    // and 3; the end-of-line plan covers one.
    EXPECT_EQ(doc.Int("units"), std::string(name) == "presence.toml" ? 3 : 1);
  }
}

TEST(CliPlan, TheSoakPlanShortenedPassesOnTwoSimulators) {
  SimProcess a({"--address", "1,2"});
  SimProcess b({"--address", "1,2"});
  ASSERT_TRUE(a.Started() && b.Started());
  TempDir dir;
  // Its two [[line]] tables name the simulators' ports.
  std::string text = Shortened(ReadFile(std::string(ZELVAN_PLANS_DIR) + "/soak.toml"));
  text = std::regex_replace(text, std::regex("/dev/ttyUSB0"), a.PortPath());
  text = std::regex_replace(text, std::regex("/dev/ttyUSB1"), b.PortPath());
  // Stops the test here if the plan's wording no longer matches the patterns; otherwise it would
  // run on with all 360 repeats.
  ASSERT_THAT(text, HasSubstr("repeat = 2"));
  // No --port is given, as the plan's own lines name the ports. Even shortened, the plan gets a
  // limit of its own, three minutes.
  const CliResult run = e2e::RunCli({"--json", "test", dir.Write("soak.toml", text)}, 180000);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const JsonDoc doc = e2e::LastJson(run.lines);
  // Two ports with two addresses each make four units. The last check makes sure they are kept
  // apart: the second unit of the second line is address 2 on the second simulator.
  EXPECT_EQ(doc.Int("units"), 4);
  EXPECT_EQ(doc.Int("unitsPassed"), 4);
  EXPECT_EQ(doc.Text("lines[1].units[1].unit"), b.PortPath() + ":2");
}

}  // namespace
}  // namespace zelvan::plan
