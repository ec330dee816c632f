// The console core over a line in memory: no port, no waiting. What the
// view is told arrives in order and carries its values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeView.h"
#include "support/MemoryLink.h"
#include "support/PtyPair.h"
#include "protocol/FrameCodec.h"
#include "console/ConsoleCore.h"
#include "insight/record/Recorder.h"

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
  ConsoleCore::Options Options() {
    ConsoleCore::Options options = view.CoreOptions();
    options.ports = MemoryLink::Factory(&made);
    return options;
  }
  FakeView view;
  FixedUtcClock clock{UtcTime{2012, 7, 9, 6, 3, 27}};
  MemoryLink* made = nullptr;
};

TEST_F(ConsoleCoreLineTest, APollCycleReadsTheSixCodesAndEachRefreshCarriesWhatItsAnswerDecoded) {
  ConsoleCore core(view, clock, Options());
  MemoryLink& line = *made;
  line.answer = [](const std::string& request) {
    // 25.3 ℃, 55.0 %, -3.5 ℃ for the analog read; no INFO for the rest.
    return request.substr(7, 2) == "42" ? Answer({0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD}) : Answer({});
  };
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
  ConsoleCore core(view, clock, Options());
  MemoryLink& line = *made;
  EXPECT_FALSE(core.Submit(zelvan::Command::Read(kGetAnalog)).Wait().Answered());
  EXPECT_EQ(line.Codes(), (std::vector<std::string>(4, "42")));
  EXPECT_EQ(view.State().waits, (std::vector<int>(4, 500)));
  EXPECT_EQ(view.fail.Lines(), (std::vector<std::string>{"Fail(1):(14:03:27)", "Fail(2):(14:03:27)",
                                                         "Fail(3):(14:03:27)", "Fail(4):(14:03:27)"}));
  EXPECT_EQ(view.State().status, "FALSE");
}

TEST_F(ConsoleCoreLineTest, ALostLineTakesNoRequestAndCountsNothing) {
  ConsoleCore core(view, clock, Options());
  MemoryLink& line = *made;
  line.lost = true;
  EXPECT_FALSE(core.Submit(zelvan::Command::Read(kGetAnalog)).Wait().Answered());
  EXPECT_TRUE(line.Requests().empty());
  EXPECT_EQ(core.StatsSnapshot().sentCount, 0u);
  EXPECT_TRUE(view.send.Lines().empty());
}

// The line's loss comes as a record in the worker's order: the view hears
// of it there, polling ends, and the port is let go with one Lost line
// stamped when it went.
TEST_F(ConsoleCoreLineTest, ALostLineIsARecordInTheWorkersOrderAndItsPortIsLetGoOnce) {
  ConsoleCore core(view, clock, Options());
  MemoryLink& line = *made;
  ASSERT_EQ(core.OpenPort("mem0", 9600).error, OpenError::kNone);
  line.answer = [&line](const std::string&) {
    line.HangUp();  // during the first poll transaction
    return Answer({});
  };
  ASSERT_TRUE(core.StartPolling());
  core.WaitPollingFinished();  // ended by the loss, at a transaction boundary
  core.Drain();
  EXPECT_EQ(view.LinkLostReports(), 1);
  EXPECT_EQ(line.Requests().size(), 1u);
  EXPECT_TRUE(core.CloseLostPort());
  EXPECT_FALSE(core.CloseLostPort());  // nothing more to let go
  EXPECT_FALSE(core.PortOpen());
  EXPECT_EQ(view.fail.Lines(), std::vector<std::string>{"Lost(mem0):(14:03:27)"});
}

// Reconnecting: the poll is held while the port is away, the same name is
// tried every second (on the core's clock: no real second passes) until it
// opens, and the poll carries on where it was, its cycles counted on; the
// fail record says when the port went and when it came back, and nothing
// is sent or counted between.
TEST_F(ConsoleCoreLineTest, AReconnectingConsoleHoldsThePollTriesEverySecondAndCarriesOn) {
  ConsoleCore core(view, clock, Options());
  MemoryLink& line = *made;
  core.SetReconnect(true);
  ASSERT_EQ(core.OpenPort("mem0", 9600).error, OpenError::kNone);
  int answers = 0;
  line.answer = [&](const std::string&) {
    if (++answers == 3) {  // answered, then gone, and not there for two tries
      line.refuse = 2;
      line.HangUp();
    }
    return Answer({});
  };
  ASSERT_TRUE(core.StartPollingFor(2));
  core.WaitPollingFinished();
  core.Drain();

  EXPECT_EQ(line.Codes(), (std::vector<std::string>{"42", "43", "47", "4D", "82", "83",
                                                    "42", "43", "47", "4D", "82", "83"}));
  EXPECT_EQ(line.opens.load(), 1 + 3);
  const std::vector<int> waits = view.State().waits;
  EXPECT_EQ(std::count(waits.begin(), waits.end(), 1000), 3) << "a second before each try";
  EXPECT_EQ(view.fail.Lines(), (std::vector<std::string>{"Lost(mem0):(14:03:27)", "Back(mem0):(14:03:27)"}));
  EXPECT_EQ(core.StatsSnapshot().sentCount, 12u);
  EXPECT_EQ(core.StatsSnapshot().answeredCount, 12u);
  EXPECT_EQ(core.PollFailures(), 0);
  EXPECT_FALSE(core.Away());
  EXPECT_TRUE(core.PortOpen());
}

// A port that does not come back: a stop, or the tries turned off, ends
// them, and the poll with them; nothing was sent meanwhile.
TEST_F(ConsoleCoreLineTest, TriesForAPortThatStaysAwayEndWithAStopOrWhenTurnedOff) {
  for (bool byStop : {true, false}) {
    SCOPED_TRACE(byStop ? "stop" : "turned off");
    FakeView away;
    made = nullptr;
    ConsoleCore::Options options = away.CoreOptions();
    options.ports = MemoryLink::Factory(&made);
    ConsoleCore core(away, clock, options);
    MemoryLink& line = *made;
    core.SetReconnect(true);
    ASSERT_EQ(core.OpenPort("mem0", 9600).error, OpenError::kNone);
    line.answer = [&line](const std::string&) {
      line.refuse = 1 << 30;
      line.HangUp();
      return Answer({});
    };
    ASSERT_TRUE(core.StartPolling());
    ASSERT_TRUE(test::WaitUntil([&] { return line.opens.load() > 3; }));
    EXPECT_TRUE(core.Away());
    if (byStop) {
      core.RequestStop();
    } else {
      core.SetReconnect(false);
    }
    core.WaitPollingFinished();
    core.Drain();
    EXPECT_FALSE(core.Away());
    EXPECT_FALSE(core.PollingActive());
    EXPECT_EQ(line.Requests().size(), 1u);
    EXPECT_EQ(away.fail.Lines(), std::vector<std::string>{"Lost(mem0):(14:03:27)"});
  }
}

// A stop ends the wait under way at once and sends nothing after it.
TEST_F(ConsoleCoreLineTest, AStopEndsTheWaitUnderWayAndNothingIsSentAfter) {
  ConsoleCore::Options options;
  options.ports = MemoryLink::Factory(&made);
  ConsoleCore core(view, clock, options);  // the real clock: a wait of 500 ms
  std::thread stopper([&] {
    while (made->Requests().empty()) std::this_thread::yield();
    core.RequestStop();
  });
  EXPECT_FALSE(core.Submit(zelvan::Command::Read(kGetAnalog)).Wait().Answered());
  stopper.join();
  EXPECT_EQ(made->Requests().size(), 1u);
  EXPECT_FALSE(core.Submit(zelvan::Command::Read(kGetAnalog)).Wait().Answered());
  EXPECT_EQ(made->Requests().size(), 1u);
  EXPECT_EQ(core.StatsSnapshot().sentCount, 1u);
}

// The recorder writes on a thread of its own, and the line waits for it
// before each request: when a request reaches the line, the frames.csv
// row of every attempt before it is in the file.
TEST_F(ConsoleCoreLineTest, EveryAttemptsRowIsInTheFileBeforeTheNextRequestGoesOut) {
  char pattern[] = "/tmp/zelvan-core-rec-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  ConsoleCore core(view, clock, Options());
  Recorder& recorder = core.Insights().Recording();
  ASSERT_EQ(recorder.Start(dir), RecordStart::kStarted);
  const std::string frames = recorder.Status().folder + "/frames.csv";
  std::vector<size_t> rowsAtWrite;
  made->answer = [&](const std::string&) {
    std::ifstream in(frames);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rowsAtWrite.push_back(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 1);
    return std::string();  // silent: four attempts a transaction
  };
  EXPECT_FALSE(core.Submit(zelvan::Command::Read(kGetAnalog)).Wait().Answered());
  EXPECT_FALSE(core.Submit(zelvan::Command::Read(kGetAnalog)).Wait().Answered());
  EXPECT_EQ(rowsAtWrite, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  recorder.Stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelvan
