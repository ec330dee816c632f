/*
 * Runs a small plan against a fake line, hands the finished report to the JUnit, JSON and table
 * writers, and checks what they produce. The XML and JSON are parsed back first, so the checks
 * compare the values a reader gets, not the escaped text. Where a run is not needed, a report or a
 * step is filled in by hand. The last test checks how the state of lines and units maps to an exit
 * status.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "support/FakePlanLine.h"
#include "support/JunitXml.h"
#include "support/CliJson.h"
#include "plan/JunitReport.h"
#include "plan/PlanJson.h"
#include "plan/PlanReader.h"
#include "plan/PlanRunner.h"
#include "plan/PlanTable.h"

namespace zelvan::plan {
namespace {

using ::testing::HasSubstr;
using test::Count;
using test::ParseXml;
using test::Text;
using test::ValidAgainstSchema;
using test::XmlDoc;

// A maker text with every character XML and JSON treat specially: markup,
// quotes, a control character and a byte GBK cannot decode.
constexpr const char kAwkwardMaker[] = "A<&>\"'\x01\xFFZ";

// The tests index into the result by this order: step 0 is the maker, step 1 the analog read, step
// 2 the prompt. The two addresses give two units, and the plan's name holds markup so that
// escaping is exercised there as well.
constexpr const char* kPlan = R"(
[settings]
name = "eol <A&B>"
addresses = [1, 2]

[[step]]
name = "maker"
kind = "read-info"
manufacturer_name = "Zelvan Climate"

[[step]]
name = "analog"
kind = "read"
command = "0x42"
indoor_temp_c = { min = 15, max = 35 }
max_answer_ms = 300

[[step]]
name = "look"
kind = "prompt"
text = "Fan?"
)";

// Unit 1 passes; unit 2 has the awkward maker text and a hot room.
PlanReport RunMixed() {
  const PlanReadResult read = PlanReader::ReadText(kPlan, "eol.toml");
  EXPECT_TRUE(read.Ok());
  test::FakePlanLine line("ttyA");
  // A reference into the fake unit's stored answer: writing to it changes what unit 2 will send.
  ReceivedInfo& maker = line.Unit(2).answers[0x51];
  // The maker text takes 20 bytes from offset 14. They are cleared first, because the 9 bytes
  // copied next are fewer than the usual maker name and its tail would otherwise remain. The size
  // less one leaves out the literal's closing zero.
  std::fill(maker.begin() + 14, maker.begin() + 34, 0);
  std::copy(kAwkwardMaker, kAwkwardMaker + sizeof kAwkwardMaker - 1, maker.begin() + 14);
  // The word is in tenths of a degree: 402 reads as 40.2, above the plan's maximum of 35.
  line.Unit(2).SetWord(0x42, 0, 402);
  // Without a prompt object the "look" step is skipped for both units. The last argument would be
  // the callback for finished steps.
  return PlanRunner::Run(read.plan, {LineInput::Open(line)}, nullptr, nullptr);
}

TEST(JunitReportTest, IsWellFormedValidAndCountsWhatItHolds) {
  const std::string xml = JunitReport::Build(RunMixed());
  const XmlDoc doc = ParseXml(xml);
  ASSERT_TRUE(doc) << xml;
  EXPECT_TRUE(ValidAgainstSchema(doc.get())) << xml;
  // One suite per unit. XPath counts from 1, so testsuite[2] is the second unit.
  EXPECT_EQ(Count(doc.get(), "/testsuites/testsuite"), 2);
  EXPECT_EQ(Text(doc.get(), "/testsuites/testsuite[2]/@name"), "ttyA:2");
  EXPECT_EQ(Text(doc.get(), "/testsuites/@name"), "eol <A&B>");
  // Each count attribute matches the elements beneath it.
  for (const auto& [attribute, elements] :
       std::map<std::string, std::string>{{"tests", "//testcase"},
                                          {"failures", "//testcase/failure"},
                                          {"skipped", "//testcase/skipped"}}) {
    // The XPath number() and sum() give numbers, not node sets. The root's count must equal both
    // the elements found and the total over the suites.
    const int claimed = Count(doc.get(), ("number(/testsuites/@" + attribute + ")").c_str());
    EXPECT_EQ(claimed, Count(doc.get(), elements.c_str())) << attribute;
    EXPECT_EQ(Count(doc.get(), ("sum(//testsuite/@" + attribute + ")").c_str()), claimed);
  }
  EXPECT_EQ(Count(doc.get(), "//testcase/failure"), 2);  // maker text, indoor temperature
  EXPECT_EQ(Count(doc.get(), "//testcase/skipped"), 2);  // the prompt, per unit
}

TEST(JunitReportTest, AFailureCarriesExpectedAndMeasuredIntactThroughTheEscaping) {
  const XmlDoc doc = ParseXml(JunitReport::Build(RunMixed()));
  ASSERT_TRUE(doc);
  // A case is named after its step and its check. Unit 1 has a case of the same name, but it has
  // no failure child, so the path finds unit 2's alone.
  const std::string maker = Text(doc.get(), "//testcase[@name='maker: manufacturer_name']/failure/@message");
  // The control character and the undecodable byte come out as U+FFFD.
  EXPECT_EQ(maker, "expected \"Zelvan Climate\", measured A<&>\"'\xEF\xBF\xBD\xEF\xBF\xBDZ");
  const std::string temp = Text(doc.get(), "//testcase[@name='analog: indoor_temp_c']/failure");
  EXPECT_EQ(temp, "expected: 15 .. 35\nmeasured: 40.2");
}

TEST(JunitReportTest, APortThatDidNotOpenIsAnError) {
  // This line has no units, yet it must still produce a test case to carry the error, or a port
  // that stayed shut would look like an empty run.
  PlanReport report;
  report.plan = "p";
  LineReport notOpened;
  notOpened.name = "/dev/ttyUSB9";
  notOpened.openFailed = true;
  notOpened.openError = "busy \x02 <port>";
  report.lines.push_back(notOpened);
  const XmlDoc doc = ParseXml(JunitReport::Build(report));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(ValidAgainstSchema(doc.get()));
  EXPECT_EQ(Count(doc.get(), "//testcase/error"), 1);
  EXPECT_EQ(Count(doc.get(), "number(/testsuites/@errors)"), 1);
}

TEST(PlanJsonTest, IsOneValidDocumentWithEveryCheck) {
  const std::string json = PlanJson::Build(RunMixed());
  std::map<std::string, e2e::JsonLeaf> leaves;
  std::string error;
  ASSERT_TRUE(e2e::CliJson::Parse(json, leaves, error)) << error << "\n" << json;
  // Leaves are keyed by their path, with indexes from 0. Looking up a missing path adds an empty
  // leaf, so the comparison fails instead of crashing.
  EXPECT_EQ(leaves["plan"].text, "eol <A&B>");
  EXPECT_EQ(leaves["exitStatus"].text, "1");
  EXPECT_EQ(leaves["units"].text, "2");
  EXPECT_EQ(leaves["unitsPassed"].text, "1");
  EXPECT_EQ(leaves["lines[0].units[1].passed"].text, "false");
  const std::string check = "lines[0].units[1].steps[0].checks[1].";
  EXPECT_EQ(leaves[check + "name"].text, "manufacturer_name");
  // JSON can carry the control character as an escape, so \x01 comes back as it was and the
  // undecodable byte alone turns into U+FFFD. In the XML both are replaced.
  EXPECT_EQ(leaves[check + "measured"].text, "A<&>\"'\x01\xEF\xBF\xBDZ");
  EXPECT_EQ(leaves[check + "verdict"].text, "FAIL");
}

TEST(PlanTableTest, ALinePerStepAndASummaryPerUnit) {
  const PlanReport report = RunMixed();
  const StepOutcome& hot = report.lines[0].units[1].steps[1];
  const std::string line = PlanTable::StepLine(hot);
  EXPECT_THAT(line, HasSubstr("ttyA:2"));
  EXPECT_THAT(line, HasSubstr("analog"));
  EXPECT_THAT(line, HasSubstr("FAIL"));
  EXPECT_THAT(line, HasSubstr("indoor_temp_c=40.2 (expected 15 .. 35)"));
  EXPECT_THAT(line, HasSubstr("0.10 s"));
  // The skipped prompt counts among the 3 steps but not as failed, and it does not keep unit 1
  // from passing.
  EXPECT_EQ(PlanTable::Summary(report),
            "ttyA:1: PASS, 3 steps, 0 failed\n"
            "ttyA:2: FAIL, 3 steps, 2 failed\n"
            "1 of 2 units passed\n");
}

// The table goes to a terminal, report.txt and the plan window: a unit's
// escape sequence and bell, and a line feed that would split a row, come
// out as visible text, as the CLI's other tables show them.
TEST(PlanTableTest, TheUnitsControlCharactersAreEscapedInEveryLine) {
  const PlanReadResult read = PlanReader::ReadText(kPlan, "eol.toml");
  ASSERT_TRUE(read.Ok());
  test::FakePlanLine line("ttyA");
  constexpr char kHostile[] = "\x1b[2J\x07Z\nX";
  for (const uint8_t address : {1, 2}) {
    ReceivedInfo& maker = line.Unit(address).answers[0x51];
    std::fill(maker.begin() + 14, maker.begin() + 34, 0);
    std::copy(kHostile, kHostile + sizeof kHostile - 1, maker.begin() + 14);
  }
  const PlanReport report = PlanRunner::Run(read.plan, {LineInput::Open(line)}, nullptr, nullptr);
  const StepOutcome& maker = report.lines[0].units[0].steps[0];
  const std::string row = PlanTable::StepLine(maker);
  // The doubled backslashes stand for visible ones: the line feed is shown as \n, the other
  // control characters as \x and two hex digits.
  const std::string shown = "manufacturer_name=\\x1b[2J\\x07Z\\nX (expected \"Zelvan Climate\")";
  EXPECT_THAT(row, HasSubstr(shown));
  std::string all = PlanTable::Header() + row + PlanTable::Summary(report);
  for (const UnitReport& unit : report.lines[0].units)
    for (const StepOutcome& step : unit.steps) all += PlanTable::StepLine(step) + PlanTable::FullStepLine(step);
  // The only control character allowed is the line feed that ends a row. The cast matters where
  // char is signed: bytes from 0x80 up would be negative and fail the comparison.
  for (const char c : all)
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
  EXPECT_EQ(PlanTable::Measured(maker), shown);
  EXPECT_EQ(PlanTable::Details(maker), shown);
}

// The window's tool tip and its saved table: every failed check and why,
// and a unit named by a long by-id path, none of it cut.
TEST(PlanTableTest, DetailsKeepEveryFailureAndTheFullLineKeepsALongUnit) {
  StepOutcome step;
  step.unit = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9M9DV3R-if00-port0:12";
  step.step = "analog";
  step.verdict = Verdict::kFail;
  step.checks = {{"answer", "answered", "answered", Verdict::kPass},
                 {"indoor_temp_c", "15 .. 35", "40.2", Verdict::kFail},
                 {"outdoor_temp_c", "-10 .. 45", "51.0", Verdict::kFail}};
  step.note = "stop_on_fail: the unit's later steps were skipped";
  // Measured stops at the first failed check and leaves out the passed one. Details joins every
  // failed check with commas and puts the note after a semicolon.
  EXPECT_EQ(PlanTable::Measured(step), "indoor_temp_c=40.2 (expected 15 .. 35)");
  EXPECT_EQ(PlanTable::Details(step),
            "indoor_temp_c=40.2 (expected 15 .. 35), outdoor_temp_c=51.0 (expected -10 .. 45); "
            "stop_on_fail: the unit's later steps were skipped");
  const std::string line = PlanTable::FullStepLine(step);
  EXPECT_THAT(line, HasSubstr(step.unit + " analog"));
  EXPECT_THAT(line, HasSubstr(PlanTable::Details(step) + "\n"));
  step.verdict = Verdict::kPass;
  // Only the passed answer check is left. The note is still set, and both texts must agree all the
  // same.
  step.checks.resize(1);
  EXPECT_EQ(PlanTable::Details(step), PlanTable::Measured(step));
}

struct ExitCase {
  const char* what;
  bool openFailed, lost, failed;
  int status;
};

// The worst outcome decides: a port not opened comes before a lost port, and that before a failed
// unit.
TEST(PlanExitStatusTest, FollowsTheCommandLinesRule) {
  const ExitCase cases[] = {
      {"all passed", false, false, false, kExitPassed},
      {"a unit failed", false, false, true, kExitFailed},
      {"a port lost", false, true, true, kExitPortLost},
      {"a port not opened", true, false, false, kExitBadPlanOrPort},
      {"not opened beats lost", true, true, true, kExitBadPlanOrPort},
  };
  for (const ExitCase& c : cases) {
    PlanReport report;
    report.lines.resize(2);
    report.lines[0].openFailed = c.openFailed;
    report.lines[1].lost = c.lost;
    report.lines[1].units.resize(1);
    // An abort reason alone keeps a unit from passing, so no failing step has to be built.
    if (c.failed) report.lines[1].units[0].abortReason = "x";
    EXPECT_EQ(PlanExitStatus(report), c.status) << c.what;
  }
}

}  // namespace
}  // namespace zelvan::plan
