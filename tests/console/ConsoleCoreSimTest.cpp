// The console core against zelvan-sim, with the transaction's real waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/SimProcess.h"
#include "support/FakeView.h"
#include "console/ConsoleCore.h"

namespace zelvan {
namespace {

class ConsoleCoreSimTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args) {
    sim = std::make_unique<e2e::SimProcess>(std::move(args));
    ASSERT_TRUE(sim->Started());
    view.port = sim->PortPath();
    view.onWait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    core = std::make_unique<ConsoleCore>(view, clock, view.CoreOptions());
    const OpenResult opened = core->OpenPort(sim->PortPath(), 9600);
    ASSERT_TRUE(opened.Opened()) << opened.reason;
  }
  void TearDown() override { core.reset(); }

  test::FakeView view;
  SystemUtcClock clock;
  std::unique_ptr<e2e::SimProcess> sim;
  std::unique_ptr<ConsoleCore> core;
};

TEST_F(ConsoleCoreSimTest, ReadsParametersAndVersionOfTheSimulatedUnit) {
  Start({"--steady"});
  EXPECT_TRUE(core->Submit(zelvan::Command::ReadParametersAndVersion()).Wait().Answered());
  const DeviceRecords records = core->Snapshot();
  EXPECT_EQ(records.info.protocolVersion, "0x21");
  EXPECT_EQ(records.info.deviceAddress, "01");
  EXPECT_FALSE(records.info.manufacturerName.empty());
  const CommStats stats = core->StatsSnapshot();
  EXPECT_EQ(stats.sentCount, 4u);
  EXPECT_EQ(stats.answeredCount, 4u);
}

TEST_F(ConsoleCoreSimTest, UnitHangingUpMidPollSendsNothingMoreOnTheDeadLine) {
  Start({"--steady", "--hangup-after", "5"});
  core->StartPollingFor(1);
  core->WaitPollingFinished();
  // A loss the port's thread saw after the cycle's last step is told by
  // the job it posted.
  core->Drain();
  EXPECT_TRUE(core->LinkLost());
  EXPECT_EQ(view.LinkLostReports(), 1);
  // The hang-up may flush the last answer before it is read: 4 or 5 came,
  // and only the request of a lost answer failed. Every later attempt
  // found the line gone and sent nothing.
  const CommStats stats = core->StatsSnapshot();
  ASSERT_GE(stats.answeredCount, 4u);
  ASSERT_LE(stats.answeredCount, 5u);
  EXPECT_EQ(stats.failureCount, 5 - stats.answeredCount);
  EXPECT_EQ(stats.sentCount, stats.answeredCount + stats.failureCount);
  EXPECT_EQ(view.fail.Lines().size(), stats.failureCount);
}

}  // namespace
}  // namespace zelvan
