// The console core over a line in memory: no port, no waiting. What the
// view is told arrives in order and carries its values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/FakeView.h"
#include "link/MemoryLink.h"
#include "protocol/FrameCodec.h"
#include "console/ConsoleCore.h"

namespace zelvan {
namespace {

using test::FakeView;
using test::MemoryLink;

// An answer from unit 1: RTN 00 and `info` as hex pairs (the frame has a
// request's shape with RTN where CID2 goes).
std::string Answer(const std::vector<uint8_t>& info) {
  const EncodedRequest frame = EncodeRequest(0x01, 0x00, info.data(), static_cast<int>(info.size()));
  return std::string(frame.chars.begin(), frame.chars.end());
}

class ConsoleCoreLineTest : public ::testing::Test {
 protected:
  FakeView view;
  MemoryLink line;
  FixedUtcClock clock{UtcTime{2012, 7, 9, 6, 3, 27}};
};

TEST_F(ConsoleCoreLineTest, APollCycleReadsTheSixCodesAndEachRefreshCarriesWhatItsAnswerDecoded) {
  line.answer = [](const std::string& request) {
    // 25.3 ℃, 55.0 %, -3.5 ℃ for the analog read; no INFO for the rest.
    return request.substr(7, 2) == "42" ? Answer({0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD}) : Answer({});
  };
  ConsoleCore core(view, clock, line);
  ASSERT_TRUE(core.StartPollingFor(1));
  core.WaitPollingFinished();

  EXPECT_EQ(line.Codes(), (std::vector<std::string>{"42", "43", "47", "4D", "82", "83"}));
  const test::Shown shown = view.State();
  EXPECT_EQ(shown.sent, "6");
  EXPECT_EQ(shown.answered, "6");
  EXPECT_EQ(shown.failures, "0");
  ASSERT_FALSE(shown.refreshes.empty());
  EXPECT_EQ(shown.refreshes.front(), "data:253");  // the records as 0x42 left them
  // The unit-state answer refreshes the alarm window before the data window.
  const auto alarm = std::find_if(shown.refreshes.begin(), shown.refreshes.end(),
                                  [](const std::string& r) { return r.rfind("alarm:", 0) == 0; });
  ASSERT_NE(alarm, shown.refreshes.end());
  ASSERT_NE(alarm + 1, shown.refreshes.end());
  EXPECT_EQ((alarm + 1)->substr(0, 5), "data:");
  const auto lines = view.receive.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "(命令一致)"), 6);
}

TEST_F(ConsoleCoreLineTest, ASilentUnitGetsFourAttemptsEachLoggedCountedAndFailed) {
  ConsoleCore core(view, clock, line);
  EXPECT_EQ(core.RunTransaction(kGetAnalog), 1);
  EXPECT_EQ(line.Codes(), (std::vector<std::string>(4, "42")));
  EXPECT_EQ(view.State().waits, (std::vector<int>(4, 500)));
  EXPECT_EQ(view.fail.Lines(), (std::vector<std::string>{"Fail(1):(14:03:27)", "Fail(2):(14:03:27)",
                                                         "Fail(3):(14:03:27)", "Fail(4):(14:03:27)"}));
  EXPECT_EQ(view.State().status, "FALSE");
}

TEST_F(ConsoleCoreLineTest, ALostLineTakesNoRequestAndCountsNothing) {
  line.lost = true;
  ConsoleCore core(view, clock, line);
  EXPECT_EQ(core.RunTransaction(kGetAnalog), 1);
  EXPECT_TRUE(line.Requests().empty());
  EXPECT_EQ(core.StatsSnapshot().sentCount, 0u);
  EXPECT_TRUE(view.send.Lines().empty());
}

}  // namespace
}  // namespace zelvan
