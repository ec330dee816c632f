#include <gtest/gtest.h>

#include <memory>

#include "FakePlanLine.h"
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
