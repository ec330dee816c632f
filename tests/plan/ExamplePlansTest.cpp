/*
 * Checks the plan files in ZELVAN_PLANS_DIR from reading to exit status. Each plan is read, given
 * one fake line per line it names and run, and its totals must show every unit passed. A second
 * test cuts one plan short at many places and gives the pieces to the reader alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "support/FakePlanLine.h"
#include "plan/PlanReader.h"
#include "plan/PlanRunner.h"

namespace zelvan::plan {
namespace {

// The plans shipped in docs/plans read, and pass on healthy units.
TEST(ExamplePlansTest, EachReadsAndPassesOnHealthyUnits) {
  for (const char* name : {"presence.toml", "end-of-line.toml", "soak.toml"}) {
    SCOPED_TRACE(name);
    const PlanReadResult read = PlanReader::ReadFile(std::string(ZELVAN_PLANS_DIR) + "/" + name);
    ASSERT_TRUE(read.Ok()) << read.error->Text();
    // LineInput::Open is given a reference to the fake, so each fake has its own allocation: its
    // address stays put while the vector grows.
    std::vector<std::unique_ptr<test::FakePlanLine>> fakes;
    std::vector<LineInput> lines;
    size_t units = 0;
    for (const LineSettings& settings : read.plan.lines) {
      fakes.push_back(std::make_unique<test::FakePlanLine>(settings.port));
      lines.push_back(LineInput::Open(*fakes.back()));
      units += settings.addresses.size();
    }
    const PlanReport report = PlanRunner::Run(read.plan, lines, nullptr, nullptr);
    const PlanTotals totals = Totals(report);
    EXPECT_EQ(totals.units, static_cast<int>(units));
    EXPECT_EQ(totals.unitsPassed, totals.units);
    EXPECT_EQ(totals.failures, 0);
    EXPECT_EQ(PlanExitStatus(report), kExitPassed);
  }
}

}  // namespace
}  // namespace zelvan::plan

namespace zelvan::plan {
namespace {

// A plan cut anywhere (an editor's half-saved file) is read whole or refused
// with a placed error; never half read.
TEST(ExamplePlansTest, AnyCutOfAPlanReadsOrIsRefusedWithAPlace) {
  // The uncut plan must read first, so that a refusal below can be put down to the cut.
  const PlanReadResult whole = PlanReader::ReadFile(std::string(ZELVAN_PLANS_DIR) + "/end-of-line.toml");
  ASSERT_TRUE(whole.Ok());
  std::ifstream in(std::string(ZELVAN_PLANS_DIR) + "/end-of-line.toml");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t cut = 0; cut < text.size(); cut += 5) {
    const PlanReadResult read = PlanReader::ReadText(text.substr(0, cut), "cut.toml");
    // A cut between steps may leave a valid shorter plan, but never one without steps; the empty
    // text at cut 0 must therefore be refused.
    if (read.Ok()) {
      EXPECT_FALSE(read.plan.steps.empty()) << cut;
      continue;
    }
    EXPECT_GE(read.error->line, 1) << cut << ": " << read.error->Text();
    EXPECT_FALSE(read.error->message.empty()) << cut;
  }
}

}  // namespace
}  // namespace zelvan::plan
