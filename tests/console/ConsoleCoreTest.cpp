// The console core against a pseudo-terminal whose far end the test plays
// as the device, inside the view's wait (no real waiting).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <system_error>
#include <vector>

#include "support/FakeView.h"
#include "support/PtyPair.h"
#include "console/ConsoleCore.h"

namespace zelvan {
namespace {

using test::FakeView;
using test::PtyPair;
using test::WaitUntil;

// Frames of a unit at address 1 (checksums worked out by hand).
const std::string kAnswer42 = "~21016000400C00FD0226FFDDFAD7\r";  // 253, 550, -35
const std::string kAnswerEmpty = "~210160000000FDB6\r";          // RTN 00, no INFO
const std::string kRequest42 = "~210160420000FDB0\r";

// A core whose line worker finds no thread.
ConsoleCore::Options Starved() {
  ConsoleCore::Options options;
  options.threads = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  return options;
}

std::string CodeOf(const std::string& request) {
  return request.size() >= 9 ? request.substr(7, 2) : "?";
}

class ConsoleCoreTest : public ::testing::Test {
 protected:
  using Answer = std::function<std::string(const std::string& request)>;

  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    view.port = pty.Path();
    core = std::make_unique<ConsoleCore>(view, clock, view.CoreOptions());
    rx = &core->RxBuffer();
    link = &core->Port();
  }
  void TearDown() override { core.reset(); }

  // During each wait: read the request, write the answer (if any) and let
  // the receive thread put it into the ring buffer.
  void PlayDevice(Answer answer) {
    view.onWait = [this, answer](int) {
      const std::string request = pty.ReadFrame(1000);
      if (request.empty()) return;
      {
        std::lock_guard<std::mutex> lock(wireMutex);
        requests.push_back(request);
      }
      DeliverNow(answer(request));
    };
  }
  // Writes `bytes` and waits until they are in the ring buffer, or until
  // the port has been closed under a running poll. In fast mode the link
  // leaves them to the waiting thread, which this is: it takes them.
  void DeliverNow(const std::string& bytes) {
    const int32_t before = rx->Count();
    pty.Write(bytes);
    const auto want = before + static_cast<int32_t>(bytes.size());
    ASSERT_TRUE(WaitUntil([&] {
      link->TakeArrived();
      return rx->Count() >= want || !link->IsOpen();
    }));
  }
  std::vector<std::string> Codes() {
    std::lock_guard<std::mutex> lock(wireMutex);
    std::vector<std::string> codes;
    for (const auto& r : requests) codes.push_back(CodeOf(r));
    return codes;
  }
  // Waits until `done` or 10 s.
  bool ServeUntil(const std::function<bool()>& done) { return WaitUntil(done, 10000); }

  PtyPair pty;
  FakeView view;
  FixedUtcClock clock{UtcTime{2012, 7, 9, 6, 3, 27}};
  std::mutex wireMutex;
  std::vector<std::string> requests;
  std::unique_ptr<ConsoleCore> core;
  // The device side keeps using the buffer while a test tears the core
  // down under a running poll (the unique_ptr is already empty then).
  RxRingBuffer* rx = nullptr;
  PortLink* link = nullptr;
};

TEST_F(ConsoleCoreTest, OneTransactionPutsItsFrameOnTheWireAndDecodesTheAnswer) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return kAnswer42; });
  EXPECT_TRUE(core->Submit(zelvan::Command::ListItem(0)).Wait().Answered());

  EXPECT_EQ(requests, std::vector<std::string>{kRequest42});
  const auto shown = view.State();
  EXPECT_EQ(shown.waits, std::vector<int>{500});
  EXPECT_EQ(shown.sent, "1");
  EXPECT_EQ(shown.answered, "1");
  EXPECT_EQ(shown.failures, "0");
  EXPECT_EQ(shown.rate, "0.00");
  EXPECT_EQ(shown.status, "OK");
  EXPECT_EQ(shown.sendEnabled, 1);
  EXPECT_EQ(shown.dataRefreshes, 1);
  EXPECT_EQ(shown.alarmRefreshes, 0);
  EXPECT_EQ(view.send.Text(), "Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)\r\n");
  EXPECT_NE(view.receive.Text().find("(命令一致)"), std::string::npos);
  EXPECT_EQ(view.fail.Text(), "");

  const DeviceRecords records = core->Snapshot();
  EXPECT_EQ(records.data.indoorTemp, 253);
  EXPECT_EQ(records.data.indoorHumidity, 550);
  EXPECT_EQ(records.data.outdoorTemp, -35);
  EXPECT_EQ(records.settings.hour, 14);  // the clock default, at UTC+8
}

TEST_F(ConsoleCoreTest, SilentDeviceGetsFourAttemptsEachCountedAsAFailure) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return std::string(); });
  EXPECT_FALSE(core->Submit(zelvan::Command::Read(0x42)).Wait().Answered());

  EXPECT_EQ(requests, std::vector<std::string>(4, kRequest42));
  const auto shown = view.State();
  EXPECT_EQ(shown.waits, std::vector<int>(4, 500));
  EXPECT_EQ(shown.sent, "4");
  EXPECT_EQ(shown.answered, "");  // never written without an answer
  EXPECT_EQ(shown.failures, "4");
  EXPECT_EQ(shown.rate, "100.00");
  EXPECT_EQ(shown.status, "FALSE");
  EXPECT_EQ(view.fail.Lines(), (std::vector<std::string>{"Fail(1):(14:03:27)", "Fail(2):(14:03:27)",
                                                          "Fail(3):(14:03:27)", "Fail(4):(14:03:27)"}));
}

TEST_F(ConsoleCoreTest, LateAnswerIsTakenByTheNextAttempt) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return std::string(); });
  bool late = false;
  // The answer to the first attempt arrives just after that attempt gave up.
  view.onEnableSend = [&] {
    if (!late) DeliverNow(kAnswer42);
    late = true;
  };
  EXPECT_TRUE(core->Submit(zelvan::Command::Read(0x42)).Wait().Answered());
  EXPECT_EQ(requests.size(), 2u);
  const auto shown = view.State();
  EXPECT_EQ(shown.sent, "2");
  EXPECT_EQ(shown.answered, "1");
  EXPECT_EQ(shown.rate, "50.00");
  EXPECT_EQ(view.fail.Lines().size(), 1u);
  EXPECT_EQ(core->Snapshot().data.indoorTemp, 253);
}

TEST_F(ConsoleCoreTest, ClosedPortCountsEveryAttemptAsAFailure) {
  // The baud box reads "abc": no number, so the rate is 0 and the open fails.
  EXPECT_EQ(core->OpenPort(pty.Path(), 0).error, OpenError::kBadRate);
  EXPECT_EQ(core->BaudRate(), 0);

  EXPECT_FALSE(core->Submit(zelvan::Command::Read(0x42)).Wait().Answered());
  const auto shown = view.State();
  EXPECT_EQ(shown.waits, std::vector<int>(4, 500));  // no division by the 0 rate
  EXPECT_EQ(shown.sent, "4");
  EXPECT_EQ(shown.failures, "4");
  EXPECT_EQ(view.send.Lines().size(), 4u);  // logged and counted, though not written
  EXPECT_EQ(view.fail.Lines().size(), 4u);
}

TEST_F(ConsoleCoreTest, BoxesGiveTheFrameAddressAndTheWait) {
  const struct {
    const char* address;
    const char* baud;
    const char* adr;  // as sent, in hex digits
    int waitMs;
  } cases[] = {{"01", "9600", "01", 500},   {"300", "1200", "2C", 1250}, {"-1", "2400", "FF", 625},
               {"", "19200", "00", 500},    {" 7x", "4800", "07", 500}};
  PlayDevice([](const std::string&) { return kAnswerEmpty; });
  for (const auto& c : cases) {
    view.address = c.address;
    view.baud = c.baud;
    ASSERT_EQ(view.OpenPort(*core), 1) << c.baud;
    EXPECT_TRUE(core->Submit(zelvan::Command::Read(0x4F)).Wait().Answered());
    EXPECT_EQ(requests.back().substr(3, 2), c.adr) << c.address;
    EXPECT_EQ(view.State().waits.back(), c.waitMs) << c.baud;
    core->ClosePort();
  }
}

TEST_F(ConsoleCoreTest, ReadParametersStopsAtTheFirstFailedRead) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string& r) { return CodeOf(r) == "50" ? "" : kAnswerEmpty; });
  EXPECT_FALSE(core->Submit(zelvan::Command::ReadParametersAndVersion()).Wait().Answered());
  EXPECT_EQ(Codes(), (std::vector<std::string>{"4D", "4F", "50", "50", "50", "50"}));
  EXPECT_EQ(core->Snapshot().info.protocolVersion, "0x21");
}

TEST_F(ConsoleCoreTest, SendListItemPicksTheCodeAndNoSelectionSendsNothing) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return kAnswerEmpty; });
  EXPECT_EQ(core->Submit(zelvan::Command::ListItem(-1)).Wait().End(), zelvan::ReplyEnd::kNotSent);
  EXPECT_EQ(core->Submit(zelvan::Command::ListItem(12)).Wait().End(), zelvan::ReplyEnd::kNotSent);
  EXPECT_EQ(view.State().sent, "");
  EXPECT_TRUE(core->Submit(zelvan::Command::ListItem(8)).Wait().Answered());
  EXPECT_TRUE(core->Submit(zelvan::Command::ListItem(11)).Wait().Answered());
  EXPECT_EQ(Codes(), (std::vector<std::string>{"50", "83"}));
}

// Whoever asks, the reply says how the request ended, with the record of
// every attempt it made (the failures before an answer among them) and the
// outcome of its last transaction.
TEST_F(ConsoleCoreTest, AReplyTellsHowItsRequestEndedWithEveryAttemptsRecord) {
  const struct {
    const char* what;
    Command command;
    std::vector<std::string> replies;  // by request, in order; then silence
    ReplyEnd end;
    size_t attempts;
    std::optional<uint8_t> lastCode;  // the outcome's; none: nothing sent
  } cases[] = {
      {"answered at once", Command::Read(0x42), {kAnswer42}, ReplyEnd::kAnswered, 1, 0x42},
      {"answered on the second attempt", Command::Read(0x42), {"", kAnswer42}, ReplyEnd::kAnswered, 2, 0x42},
      {"never answered", Command::Read(0x42), {}, ReplyEnd::kFailed, 4, 0x42},
      {"a probe's single attempt", Command::Probe(0x50, 100), {}, ReplyEnd::kFailed, 1, 0x50},
      {"the read button, stopping at 0x50", Command::ReadParametersAndVersion(), {kAnswerEmpty, kAnswerEmpty},
       ReplyEnd::kFailed, 6, 0x50},
      {"no item selected", Command::ListItem(-1), {}, ReplyEnd::kNotSent, 0, std::nullopt},
  };
  ASSERT_EQ(view.OpenPort(*core), 1);
  for (const auto& c : cases) {
    size_t next = 0;
    PlayDevice([&](const std::string&) { return next < c.replies.size() ? c.replies[next++] : std::string(); });
    const Reply reply = core->Submit(c.command);
    EXPECT_EQ(reply.Wait().End(), c.end) << c.what;
    EXPECT_EQ(reply.Attempts().size(), c.attempts) << c.what;
    const std::optional<TransactionOutcome> outcome = reply.Outcome();
    ASSERT_EQ(outcome.has_value(), c.lastCode.has_value()) << c.what;
    if (!outcome) continue;
    EXPECT_EQ(outcome->command, *c.lastCode) << c.what;
    EXPECT_EQ(reply.Attempts().back().result, outcome->lastResult) << c.what;
  }
}

TEST_F(ConsoleCoreTest, AReplyCarriesTheRecordsAsItsRequestLeftThemOnlyWhenAsked) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return kAnswer42; });
  EXPECT_FALSE(core->Submit(Command::Read(0x42)).Wait().Records().has_value());
  const std::optional<DeviceRecords> records = core->Submit(Command::Read(0x42).KeepRecords()).Wait().Records();
  ASSERT_TRUE(records.has_value());
  EXPECT_EQ(records->data.indoorTemp, 253);
}

// A stop, a cancel before its turn: nothing is sent, and the reply still
// ends, so whoever waits for it is not left waiting.
TEST_F(ConsoleCoreTest, ARequestKeptFromTheLineSendsNothingAndItsReplyEndsStopped) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return kAnswer42; });
  std::binary_semaphore release(0);
  ASSERT_TRUE(core->Post([&release] { release.try_acquire_for(std::chrono::seconds(10)); }));
  const Reply cancelled = core->Submit(Command::Read(0x42));
  EXPECT_FALSE(cancelled.WaitFor(std::chrono::milliseconds(0)));
  EXPECT_TRUE(cancelled.Cancel());
  release.release();
  EXPECT_EQ(cancelled.Wait().End(), ReplyEnd::kStopped);

  const Reply begun = core->Submit(Command::Read(0x42));
  EXPECT_TRUE(begun.Wait().Answered());
  EXPECT_FALSE(begun.Cancel());  // over: too late

  core->RequestStop();
  const Reply stopped = core->Submit(Command::Power(true));
  EXPECT_EQ(stopped.Wait().End(), ReplyEnd::kStopped);
  int told = 0;
  stopped.OnFinished([&](const Reply&) { ++told; });  // over already: at once
  EXPECT_EQ(told, 1);
  EXPECT_EQ(Codes(), std::vector<std::string>{"42"});
}

// A job on the worker that makes a request (a plan's step) must not wait
// for itself.
TEST_F(ConsoleCoreTest, ARequestMadeOnTheLineWorkerIsCarriedOutBeforeSubmitReturns) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return kAnswer42; });
  ReplyEnd end = ReplyEnd::kPending;
  ASSERT_TRUE(core->Post([&] { end = core->Submit(Command::Read(0x42)).End(); }));
  core->Drain();
  EXPECT_EQ(end, ReplyEnd::kAnswered);
}

TEST_F(ConsoleCoreTest, VanishingDeviceMidPollSendsNothingMoreAndTellsTheView) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  int answers = 0;
  PlayDevice([&](const std::string&) { return ++answers <= 3 ? kAnswerEmpty : ""; });
  view.onWait = [this, inner = view.onWait, &answers](int ms) {
    inner(ms);
    if (answers != 3 || core->LinkLost()) return;
    pty.CloseMaster();  // the unit is unplugged
    ASSERT_TRUE(WaitUntil([&] { return core->LinkLost(); }));
  };
  core->StartPollingFor(2);
  core->WaitPollingFinished();
  core->Drain();  // the loss's own report, posted by the port's thread
  // 42 43 47 answered; the nine codes after them found the line gone and
  // neither wrote, logged nor counted a frame.
  const CommStats stats = core->StatsSnapshot();
  EXPECT_EQ(stats.answeredCount, 3u);
  EXPECT_EQ(stats.sentCount, 3u);
  EXPECT_EQ(stats.failureCount, 0u);
  EXPECT_EQ(view.LinkLostReports(), 1);
  EXPECT_TRUE(core->CloseLostPort());
  ASSERT_FALSE(view.fail.Lines().empty());
  EXPECT_EQ(view.fail.Lines().back(), "Lost(" + pty.Path() + "):(14:03:27)");
}

// Fast mode only shortens the waits: for the same arrivals each attempt
// logs and decides as after the fixed wait. (An answer from another
// address is where they part: FastAnswerTest.)
TEST_F(ConsoleCoreTest, FastModeLogsAndDecidesAsTheFixedWaitDoes) {
  const struct {
    const char* what;
    std::vector<std::string> replies;  // by attempt
    int result;
  } cases[] = {
      {"a whole frame", {kAnswer42}, 0},
      {"noise, then a frame", {"\x01\x02zz" + kAnswer42}, 0},
      {"late: after the first time-out", {"", kAnswer42}, 0},
      {"a broken frame, then silence", {"~2101\r", "", "", ""}, 1},
  };
  ASSERT_EQ(view.OpenPort(*core), 1);
  for (const auto& c : cases) {
    std::string logs[2];
    for (bool fast : {false, true}) {
      size_t attempt = 0;
      PlayDevice([&](const std::string&) {
        return attempt < c.replies.size() ? c.replies[attempt++] : std::string();
      });
      core->SetFastMode(fast);
      EXPECT_EQ(core->Submit(zelvan::Command::Read(0x42)).Wait().Answered() ? 0 : 1, c.result) << c.what << (fast ? " fast" : "");
      logs[fast] = view.send.Text() + "|" + view.receive.Text();
      view.send.Clear();
      view.receive.Clear();
    }
    EXPECT_EQ(logs[1], logs[0]) << c.what;
  }
}

TEST_F(ConsoleCoreTest, PollingThatCannotStartLeavesTheConsoleNotPolling) {
  ConsoleCore starved(view, clock, Starved());
  EXPECT_FALSE(starved.StartPolling());
  EXPECT_FALSE(starved.PollingActive());
}

// A window waits for its write to end before it takes the next press: with
// no worker to run it, the write must still end.
TEST_F(ConsoleCoreTest, AWriteThatFindsNoWorkerEndsAtOnceSendingNothing) {
  ConsoleCore starved(view, clock, Starved());
  int ended = 0;
  starved.Submit(zelvan::Command::Power(true)).OnFinished([&](const zelvan::Reply&) { ++ended; });
  starved.Submit(zelvan::Command::Setpoint(kTypeTempSetpoint, 25)).OnFinished([&](const zelvan::Reply&) { ++ended; });
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(starved.StatsSnapshot().sentCount, 0u);
}

TEST_F(ConsoleCoreTest, ButtonsWhilePollingTakeTurnsAndTheCountsAddUp) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return kAnswerEmpty; });
  core->StartPolling();
  EXPECT_TRUE(core->PollingActive());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(core->Submit(zelvan::Command::ListItem(7)).Wait().Answered());  // 0x4F, not polled
  core->PausePolling();
  EXPECT_FALSE(core->PollingActive());
  core->StartPolling();  // resumes the same thread
  ASSERT_TRUE(ServeUntil([&] { return Codes().size() >= 20; }));
  core.reset();  // tears down while polling

  std::vector<std::string> polled;
  for (const auto& c : Codes()) {
    if (c != "4F") polled.push_back(c);
  }
  const std::vector<std::string> cycle{"42", "43", "47", "4D", "82", "83"};
  for (size_t i = 0; i < polled.size(); ++i) EXPECT_EQ(polled[i], cycle[i % 6]) << i;
  const auto shown = view.State();
  EXPECT_EQ(std::stoi(shown.sent), std::stoi(shown.answered) + std::stoi(shown.failures));
  EXPECT_EQ(shown.sent, std::to_string(Codes().size()));
}

TEST_F(ConsoleCoreTest, ClosingThePortWhilePollingFailsAndCountsWithoutStopping) {
  ASSERT_EQ(view.OpenPort(*core), 1);
  PlayDevice([](const std::string&) { return kAnswerEmpty; });
  core->StartPolling();
  ASSERT_TRUE(ServeUntil([&] { return Codes().size() >= 3; }));
  core->ClosePort();
  ASSERT_TRUE(ServeUntil([&] { return view.fail.Lines().size() >= 5; }));
  EXPECT_TRUE(core->PollingActive());
  core.reset();
  const auto shown = view.State();
  EXPECT_GE(std::stoi(shown.failures), 5);
  EXPECT_EQ(std::stoi(shown.sent), std::stoi(shown.answered) + std::stoi(shown.failures));
}

}  // namespace
}  // namespace zelvan
