/*
 * Feeds plan texts to PlanReader and checks either the Plan that comes out or the error that
 * refuses it. One text with every step kind covers the good path and is used again for the
 * command-line overrides; a table of small faulty plans covers the refusals, each with its kind,
 * place and wording. A result holds a usable plan only when Ok() is true, and the error is read
 * only when it is not, so each test asserts Ok() one way or the other before going on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plan/PlanReader.h"

namespace zelvan::plan {
namespace {

using ::testing::HasSubstr;

// In a raw string both backslashes of the regex reach the reader; TOML then turns the pair into
// one, which leaves ^V1\. with a literal dot. The text may not contain a closing parenthesis
// followed by a quote, which would end the literal.
constexpr const char* kEveryKind = R"(
[settings]
name = "bench 3"
port = "/dev/ttyUSB0"
baud = 4800
addresses = [1, 2]
fast = true
retries = 2

[[line]]
port = "/dev/ttyUSB1"

[[line]]
port = "/dev/ttyUSB2"
address = 7

[[step]]
name = "who"
kind = "read-info"
software_version = { regex = "^V1\\." }
manufacturer_name = "Zelvan Climate"

[[step]]
name = "readings"
kind = "read"
repeat = 3
indoor_temp_c = { min = 15, max = 35 }
power_state = "on"
alarms = "none"
max_answer_ms = 300

[[step]]
name = "set 25"
kind = "write"
setpoint = "temp_setpoint_c"
value = 25
restore = true
stop_on_fail = true

[[step]]
name = "clock"
kind = "write"
clock = 2026-12-16T08:30:00

[[step]]
name = "settle"
kind = "wait"
until = { indoor_temp_c = { near = "temp_setpoint_c", within = 1 } }
timeout_s = 600

[[step]]
name = "look"
kind = "prompt"
text = "Is the fan turning?"
)";

TEST(PlanReaderTest, ReadsSettingsLinesAndEveryStepKind) {
  const PlanReadResult read = PlanReader::ReadText(kEveryKind, "every.toml");
  ASSERT_TRUE(read.Ok()) << read.error->Text();
  const Plan& plan = read.plan;
  EXPECT_EQ(plan.settings.name, "bench 3");
  EXPECT_TRUE(plan.settings.fast);
  EXPECT_EQ(plan.settings.retries, 2);
  // Only the two [[line]] tables count: the port in [settings] does not add a third line beside
  // them.
  ASSERT_EQ(plan.lines.size(), 2u);
  EXPECT_EQ(plan.lines[0].port, "/dev/ttyUSB1");
  EXPECT_EQ(plan.lines[0].baud, 4800);  // from [settings]
  // The first line names no address and takes both from [settings]; the second line's own 7
  // replaces that list and is not added to it.
  EXPECT_EQ(plan.lines[0].addresses, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(plan.lines[1].addresses, (std::vector<uint8_t>{7}));

  ASSERT_EQ(plan.steps.size(), 6u);
  EXPECT_EQ(plan.steps[0].kind, StepKind::kReadInfo);
  // The step names no command, so these three come from its kind.
  EXPECT_EQ(plan.steps[0].commands, (std::vector<uint8_t>{0x4F, 0x50, 0x51}));
  EXPECT_EQ(plan.steps[0].expect[0].kind, Expectation::Kind::kRegex);
  const Step& read1 = plan.steps[1];
  EXPECT_EQ(read1.repeat, 3);
  EXPECT_EQ(read1.commands.size(), 6u);  // the poll cycle
  // Expectations keep the order of the plan's keys, which the indexes below rely on:
  // indoor_temp_c, power_state, alarms, max_answer_ms. The repeat key is a setting of the step and
  // makes none.
  ASSERT_EQ(read1.expect.size(), 4u);
  EXPECT_EQ(read1.expect[0].kind, Expectation::Kind::kRange);
  EXPECT_EQ(*read1.expect[0].max, 35);
  EXPECT_EQ(read1.expect[1].kind, Expectation::Kind::kOnOff);
  EXPECT_EQ(read1.expect[2].kind, Expectation::Kind::kAlarmsNone);
  EXPECT_EQ(read1.expect[3].kind, Expectation::Kind::kMaxAnswerMs);
  const WriteSpec& set = plan.steps[2].write;
  // The plan gives only the name temp_setpoint_c; the reader looks up the type to write.
  EXPECT_EQ(set.parameterType, 0x82);
  EXPECT_EQ(set.wholeUnits, 25);
  EXPECT_TRUE(set.restore);
  EXPECT_TRUE(plan.steps[2].stopOnFail);
  EXPECT_EQ(plan.steps[3].write.clock.hour, 8);
  // A wait's until condition is held as an ordinary expectation, in the same list a read step
  // uses.
  EXPECT_EQ(plan.steps[4].expect[0].kind, Expectation::Kind::kNear);
  EXPECT_EQ(plan.steps[4].timeoutS, 600);
  EXPECT_EQ(plan.steps[5].text, "Is the fan turning?");
}

// Lines and columns count from 1. The message is a part of the expected text, not the whole, and
// an empty one accepts any wording.
struct BadPlan {
  const char* what;
  const char* text;
  PlanError::Kind kind;
  int line;
  int column;
  const char* message;
};

// The column points at the part at fault. In kind = = "read" the second equals sign is the 8th
// character, hence 3:8. An unknown key or value name is marked at the key, column 1, and a bad
// value at its opening quote or first digit, as with 300 at 2:11. A value its command does not
// read is marked at the key, though its kind is kBadValue. Rows of kind kMissing give 1:1, which
// is the [[step]] header or, with no steps at all, the start of the text.
const BadPlan kBadPlans[] = {
    {"syntax error", "[[step]]\nname = \"a\"\nkind = = \"read\"\n", PlanError::Kind::kSyntax, 3, 8, ""},
    {"unknown step kind", "[[step]]\nname = \"a\"\nkind = \"flash\"\n", PlanError::Kind::kUnknownStep,
     3, 8, "unknown step kind flash (the kinds are: read-info, read, write, wait, prompt)"},
    {"unknown value", "[[step]]\nname = \"a\"\nkind = \"read\"\nindoor_temp = 20\n",
     PlanError::Kind::kUnknownValue, 4, 1, "no value is named indoor_temp; the values are: indoor_temp_c, "},
    {"value the command does not read",
     "[[step]]\nname = \"a\"\nkind = \"read\"\ncommand = \"0x47\"\nindoor_temp_c = 20\n",
     PlanError::Kind::kBadValue, 5, 1, "indoor_temp_c is not read by this step's commands; it is read by 0x42"},
    {"unknown alarm", "[[step]]\nname = \"a\"\nkind = \"read\"\nalarms = { raised = [\"alarm_fire\"] }\n",
     PlanError::Kind::kUnknownValue, 4, 22, "no alarm is named alarm_fire; the alarms are: alarm_high_pressure"},
    {"bad regex", "[[step]]\nname = \"a\"\nkind = \"read-info\"\ncollector_name = { regex = \"(\" }\n",
     PlanError::Kind::kBadValue, 4, 28, "regex is not a regular expression"},
    {"unknown settings key", "[settings]\nspeed = 3\n[[step]]\nname = \"a\"\nkind = \"read\"\n",
     PlanError::Kind::kUnknownKey, 2, 1, "unknown key speed in [settings]"},
    {"address out of range", "[settings]\naddress = 300\n[[step]]\nname = \"a\"\nkind = \"read\"\n",
     PlanError::Kind::kBadValue, 2, 11, "address must be a whole number from 0 to 255"},
    {"a write of a read-only value",
     "[[step]]\nname = \"a\"\nkind = \"write\"\nsetpoint = \"indoor_temp_c\"\nvalue = 20\n",
     PlanError::Kind::kBadValue, 4, 12, "indoor_temp_c cannot be written"},
    {"a set-point beyond the field",
     "[[step]]\nname = \"a\"\nkind = \"write\"\nsetpoint = \"temp_setpoint_c\"\nvalue = 4000\n",
     PlanError::Kind::kBadValue, 5, 9, "value must be a whole number from -3276 to 3276"},
    {"a write of two things",
     "[[step]]\nname = \"a\"\nkind = \"write\"\npower = \"on\"\nclock = \"now\"\n",
     PlanError::Kind::kMissing, 1, 1, "one of setpoint, clock or power"},
    {"a wait of both kinds",
     "[[step]]\nname = \"a\"\nkind = \"wait\"\nseconds = 3\nuntil = { power_state = \"on\" }\n",
     PlanError::Kind::kMissing, 1, 1, "seconds or until, not both"},
    {"a number for a text", "[[step]]\nname = \"a\"\nkind = \"read-info\"\nsoftware_version = 1.2\n",
     PlanError::Kind::kBadValue, 4, 20, "software_version is a text"},
    {"a write command as a read", "[[step]]\nname = \"a\"\nkind = \"read\"\ncommand = \"0x49\"\n",
     PlanError::Kind::kBadValue, 4, 11, "command must be \"poll\" or a reading command"},
    {"a step without a name", "[[step]]\nkind = \"read\"\n", PlanError::Kind::kMissing, 1, 1,
     "a step needs name"},
    {"no steps", "[settings]\nport = \"x\"\n", PlanError::Kind::kMissing, 1, 1, "no [[step]]"},
};

TEST(PlanReaderTest, RefusesABadPlanNamingFileLineAndColumn) {
  for (const BadPlan& bad : kBadPlans) {
    SCOPED_TRACE(bad.what);
    const PlanReadResult read = PlanReader::ReadText(bad.text, "bad.toml");
    // An ASSERT, since there is no error to look at if the plan was read; it ends the whole test,
    // so the rows after a failing one are not tried.
    ASSERT_FALSE(read.Ok());
    const PlanError& error = *read.error;
    EXPECT_EQ(error.kind, bad.kind) << error.Text();
    EXPECT_EQ(error.file, "bad.toml");
    EXPECT_EQ(error.line, bad.line) << error.Text();
    EXPECT_EQ(error.column, bad.column) << error.Text();
    EXPECT_THAT(error.message, HasSubstr(bad.message));
    EXPECT_THAT(error.Text(), HasSubstr("bad.toml:" + std::to_string(bad.line) + ":" +
                                        std::to_string(bad.column) + ": "));
  }
}

TEST(PlanReaderTest, AnUnknownValueListsEveryRecordedValue) {
  const PlanReadResult read =
      PlanReader::ReadText("[[step]]\nname = \"a\"\nkind = \"read\"\ntemp = 1\n", "bad.toml");
  ASSERT_FALSE(read.Ok());
  // Names from different commands, so a list that stopped at the first command's values would
  // fail.
  for (const char* name : {"indoor_temp_c", "power_state", "module_clock_second",
                           "alarm_water_on_floor", "manufacturer_name"})
    EXPECT_THAT(read.error->message, HasSubstr(name));
  EXPECT_THAT(read.error->message, ::testing::Not(HasSubstr("utc_time")));
}

TEST(PlanReaderTest, AMissingFileIsACannotReadErrorWithTheSystemsReason) {
  const PlanReadResult read = PlanReader::ReadFile("/nonexistent/plan.toml");
  ASSERT_FALSE(read.Ok());
  EXPECT_EQ(read.error->kind, PlanError::Kind::kCannotRead);
  // The whole text is compared: a file that cannot be read has no place in it to name, so no line
  // or column follows the path.
  EXPECT_EQ(read.error->Text(), "/nonexistent/plan.toml: cannot read the plan: No such file or directory");
}

TEST(PlanReaderTest, PortsAndAddressesFromTheCommandLineReplaceThePlans) {
  PlanReadResult read = PlanReader::ReadText(kEveryKind, "every.toml");
  ASSERT_TRUE(read.Ok());
  // Three ports take the place of the plan's two lines, and address 9 replaces both the shared 1
  // and 2 and the second line's own 7. The rate is not overridden: even the third line, which the
  // plan never had, gets 4800.
  OverrideLines(read.plan, {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"}, {9});
  ASSERT_EQ(read.plan.lines.size(), 3u);
  for (const LineSettings& line : read.plan.lines) {
    EXPECT_EQ(line.baud, 4800);
    EXPECT_EQ(line.addresses, (std::vector<uint8_t>{9}));
  }
  EXPECT_EQ(read.plan.lines[2].port, "/dev/ttyS2");
}

}  // namespace
}  // namespace zelvan::plan
