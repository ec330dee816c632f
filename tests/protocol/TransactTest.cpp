/*
 * Runs whole request and answer transactions against a fake owner that stands in for the port, the
 * log and the display. An attempt sends a frame, waits, parses what arrived and then updates the
 * statistics; an unanswered one is repeated, up to four attempts in all. The owner records waits,
 * frames, log lines and displayed figures in order, so the tests can check both the result and the
 * sequence. The last group covers the counters, including clearing them in the middle of an
 * attempt and from a second thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FakeOwner.h"
#include "transaction/CommProtocol.h"

namespace zelvan {
namespace {

const std::string kAnswer = "~21016000400C00FD0226FFDDFAD7\r";

struct Outcome {
  int result;
  std::vector<int> waits;
  uint32_t sent, answered, failures;
  std::vector<int32_t> fails;
  std::string rate;
};

// The owner is passed twice because it fills both roles the protocol's constructor asks for. The
// result is gathered before the owner goes out of scope.
Outcome RunWithReplies(std::vector<std::string> replies, int baud = 9600) {
  FakeOwner owner;
  owner.baud = baud;
  owner.replies = std::move(replies);
  CommProtocol protocol(owner, owner);
  const int result = protocol.Transact(0x42);
  const CommStats s = protocol.StatsSnapshot();
  return {result, owner.waits, s.sentCount, s.answeredCount, s.failureCount, owner.fails, owner.rateShown};
}

TEST(Transact, RetriesUntilAnswerOrFourAttempts) {
  // Failures are sent minus answered and the rate is their share of the sent frames: with only the
  // fourth attempt answered, 3 of 4 gives 75.00. The fail list holds the count after each failed
  // attempt, so it runs 1, 2, 3.
  const struct { const char* what; std::vector<std::string> replies; Outcome expected; } cases[] = {
      {"first attempt answered", {kAnswer}, {0, {500}, 1, 1, 0, {}, "0.00"}},
      {"second attempt answered", {"", kAnswer}, {0, {500, 500}, 2, 1, 1, {1}, "50.00"}},
      {"only the fourth answered", {"", "", "", kAnswer}, {0, {500, 500, 500, 500}, 4, 1, 3, {1, 2, 3}, "75.00"}},
      {"silent device", {}, {1, {500, 500, 500, 500}, 4, 0, 4, {1, 2, 3, 4}, "100.00"}},
      {"wrong answers only", {"~\r", Frame("21016004E000"), "junk", ""}, {1, {500, 500, 500, 500}, 4, 0, 4, {1, 2, 3, 4}, "100.00"}},
  };
  for (const auto& c : cases) {
    const Outcome o = RunWithReplies(c.replies);
    EXPECT_EQ(o.result, c.expected.result) << c.what;
    EXPECT_EQ(o.waits, c.expected.waits) << c.what;
    EXPECT_EQ(o.sent, c.expected.sent) << c.what;
    EXPECT_EQ(o.answered, c.expected.answered) << c.what;
    EXPECT_EQ(o.failures, c.expected.failures) << c.what;
    EXPECT_EQ(o.fails, c.expected.fails) << c.what;
    EXPECT_EQ(o.rate, c.expected.rate) << c.what;
  }
}

TEST(Transact, WaitsByBaudRate) {
  // The wait halves from 1250 ms at 1200 baud to 625 ms at 2400, but has a floor of 500 ms:
  // halving again would give 312.5. Rates of zero or below get the floor as well.
  const struct { int baud, ms; } cases[] = {{1200, 1250}, {2400, 625}, {4800, 500}, {19200, 500}, {0, 500}, {-1, 500}};
  for (const auto& c : cases) EXPECT_EQ(RunWithReplies({kAnswer}, c.baud).waits, std::vector<int>{c.ms}) << c.baud;
}

TEST(Transact, AttemptRunsSendWaitParseThenStatistics) {
  FakeOwner owner;
  CommProtocol(owner, owner).Transact(0x42);
  const std::vector<std::string> firstAttempt(owner.events.begin(), owner.events.begin() + 11);
  // The sent count is shown before the wait and the failure figures after the parse. An empty
  // answer is still logged, with length 0, and the button is enabled again before the statistics
  // are updated.
  EXPECT_EQ(firstAttempt, (std::vector<std::string>{"Write", "LogTx", "Sent:1", "Wait:500", "LogRx:0", "Status:FALSE",
                                                    "Note:(没有收到有效数据)", "Enable", "Failures:1", "Fail:1",
                                                    "Rate:100.00"}));
  EXPECT_EQ(owner.events.size(), 44u);  // four such attempts
  EXPECT_EQ(owner.answeredShown, "");   // never written without an answer
  EXPECT_EQ(owner.written.size(), 4u);  // a fresh frame per attempt
}

TEST(Transact, LateAnswerIsTakenByNextAttempt) {
  FakeOwner owner;
  // The first attempt's answer arrives after its parse; the next parse finds
  // it, and the second answer stays queued for the next transaction.
  owner.onWait = [&owner](int attempt) {
    if (attempt == 1) owner.Deliver(kAnswer + kAnswer);
  };
  CommProtocol protocol(owner, owner);
  EXPECT_EQ(protocol.Transact(0x42), 0);
  EXPECT_EQ(owner.waits.size(), 2u);
  // A parse takes one frame out of the buffer and leaves the rest, so of the 60 characters
  // delivered 30 remain.
  EXPECT_EQ(owner.Rx().Count(), static_cast<int>(kAnswer.size()));
}

TEST(Transact, StopEndsTheTransactionAfterTheAttemptUnderWay) {
  // A stop prevents further attempts but does not cancel the current one. In the last case the
  // answer is there when the second attempt is parsed, so the result is 0 in spite of the stop.
  const struct { const char* what; std::vector<std::string> replies; int stopFrom; int result; size_t written; } cases[] = {
      {"stop during the first wait", {}, 1, 1, 1},
      {"stop during the third wait", {}, 3, 1, 3},
      {"answer already in when the stop comes", {"", kAnswer}, 2, 0, 2},
  };
  for (const auto& c : cases) {
    FakeOwner owner;
    owner.replies = c.replies;
    owner.stopFromAttempt = c.stopFrom;
    CommProtocol protocol(owner, owner);
    EXPECT_EQ(protocol.Transact(0x42), c.result) << c.what;
    EXPECT_EQ(owner.written.size(), c.written) << c.what;
    // The attempt cut short is still parsed and counted.
    EXPECT_EQ(owner.rxLines.size(), c.written) << c.what;
    EXPECT_EQ(protocol.StatsSnapshot().sentCount, c.written) << c.what;
  }
}

TEST(Transact, OnceMakesOneAttemptWithTheGivenWait) {
  // The given 120 ms replaces the wait derived from the baud rate. In the third case the answer is
  // queued for a second attempt that is not made, so the call reports 1.
  const struct { const char* what; std::vector<std::string> replies; int result; uint32_t answered; } cases[] = {
      {"answered", {kAnswer}, 0, 1},
      {"silent", {}, 1, 0},
      {"answered only on a retry", {"", kAnswer}, 1, 0},
  };
  for (const auto& c : cases) {
    FakeOwner owner;
    owner.replies = c.replies;
    CommProtocol protocol(owner, owner);
    EXPECT_EQ(protocol.TransactOnce(0x50, 120), c.result) << c.what;
    EXPECT_EQ(owner.waits, std::vector<int>{120}) << c.what;
    EXPECT_EQ(owner.written.size(), 1u) << c.what;
    EXPECT_EQ(protocol.StatsSnapshot().sentCount, 1u) << c.what;
    EXPECT_EQ(protocol.StatsSnapshot().answeredCount, c.answered) << c.what;
  }
}

TEST(Statistics, OneFailureInThreeFramesShowsRoundedRate) {
  FakeOwner owner;
  owner.replies = {"", kAnswer, kAnswer};
  CommProtocol protocol(owner, owner);
  protocol.Transact(0x42);
  protocol.Transact(0x42);
  const CommStats s = protocol.StatsSnapshot();
  EXPECT_EQ(s.sentCount, 3u);
  EXPECT_EQ(s.failureCount, 1u);
  // The comparison is exact, so the order of the arithmetic matters. Dividing 1 by 3 in float and
  // then multiplying by 100 gives 33.333336, whereas 100 divided by 3 would round to 33.333332.
  EXPECT_EQ(s.failureRate, 33.333336f);
  EXPECT_EQ(owner.rateShown, "33.33");
  EXPECT_EQ(owner.fails, std::vector<int32_t>{1});  // a failure count that stays the same logs nothing
}

TEST(Statistics, ClearShowsZerosWithoutFailLineAndCountsAfresh) {
  FakeOwner owner;
  CommProtocol protocol(owner, owner);
  protocol.Transact(0x42);  // four failures
  owner.events.clear();
  protocol.ClearStats();
  // Clearing changes the failure count from 4 to 0, yet no "Fail" event may appear among these
  // four.
  EXPECT_EQ(owner.events, (std::vector<std::string>{"Sent:0", "Answered:0", "Failures:0", "Rate:0.00"}));
  owner.waits.clear();
  owner.fails.clear();
  owner.replies = {"", kAnswer};
  protocol.Transact(0x42);
  // The next failure is logged as 1, which shows that counting restarts instead of going on from
  // 4.
  EXPECT_EQ(owner.fails, std::vector<int32_t>{1});
  EXPECT_EQ(owner.sentShown, "2");
  EXPECT_EQ(owner.rateShown, "50.00");
}

TEST(Statistics, ClearBetweenSendAndParseKeepsCountsConsistent) {
  const struct { const char* what; std::string reply; } cases[] = {{"answered", kAnswer}, {"silent", ""}};
  for (const auto& c : cases) {
    FakeOwner owner;
    CommProtocol protocol(owner, owner);
    // The clear falls after the frame was counted as sent and before its answer is parsed. The
    // sent count is then 0, so an answer must not be counted: with unsigned counters, 0 sent minus
    // 1 answered would wrap to a huge failure count.
    owner.onWait = [&](int) { protocol.ClearStats(); };
    owner.replies = {c.reply, c.reply, c.reply, c.reply};
    protocol.Transact(0x42);
    const CommStats s = protocol.StatsSnapshot();
    EXPECT_EQ(s.sentCount, 0u) << c.what;
    EXPECT_EQ(s.answeredCount, 0u) << c.what;  // an answer after the clear cannot exceed what was sent
    EXPECT_EQ(s.failureCount, 0u) << c.what;
    EXPECT_EQ(s.failureRate, 0.0f) << c.what;  // nothing sent: no division
    EXPECT_EQ(owner.rateShown, "0.00") << c.what;
    EXPECT_TRUE(owner.fails.empty()) << c.what;
    // What the boxes show in the end: zeros only.
    EXPECT_EQ(owner.answeredShown, "0") << c.what;
    EXPECT_EQ(owner.sentShown, "0") << c.what;
    EXPECT_EQ(owner.failureShown, "0") << c.what;
  }
}

// A display whose failure box is held until the test lets it go.
class ServedOwner : public FakeOwner {
 public:
  // Signals that the display call has begun, then holds the calling thread there until the test
  // sets served. Waiting releases the mutex, so the test can take it to do so. The two-second
  // limit keeps a missed release from hanging the run.
  void ShowFailureCount(uint32_t n) override {
    std::unique_lock lock(mutex);
    inShow = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(2), [&] { return served; });
    FakeOwner::ShowFailureCount(n);
  }
  std::mutex mutex;
  std::condition_variable cv;
  bool inShow = false;
  bool served = false;
};

TEST(Statistics, ClearDuringAnotherThreadsDisplayComesWhollyAfterItAndEndsOnZeros) {
  ServedOwner owner;
  // Setting the counters directly makes UpdateStats find 4 sent and 0 answered, so it shows a new
  // failure count and enters the held call.
  owner.stats.sentCount = 4;  // four silent attempts: the failure count is about to change
  CommProtocol protocol(owner, owner);
  std::thread poll([&] { protocol.UpdateStats(); });
  {
    std::unique_lock lock(owner.mutex);
    // The clear must not start until the other thread is inside its display call. The predicate
    // also covers a notification sent before this wait began.
    owner.cv.wait(lock, [&] { return owner.inShow; });
  }
  std::thread clearer([&] { protocol.ClearStats(); });
  {
    std::lock_guard lock(owner.mutex);
    owner.served = true;
    owner.cv.notify_all();
  }
  // Both threads have to finish before the events are read, since the checks below take no lock.
  poll.join();
  clearer.join();

  const auto clear = std::find(owner.events.begin(), owner.events.end(), "Sent:0");
  ASSERT_NE(clear, owner.events.end());
  // The list has to end with these four events. A figure from the first thread landing between or
  // after them would leave old counts on the display.
  EXPECT_EQ(std::vector<std::string>(clear, owner.events.end()),
            (std::vector<std::string>{"Sent:0", "Answered:0", "Failures:0", "Rate:0.00"}));
  EXPECT_EQ(owner.fails, std::vector<int32_t>{4});  // written before the clear
}

TEST(Statistics, TwoOfTwoHundredOneCarriesToOnePercent) {
  FakeOwner owner;
  owner.stats.sentCount = 201;
  owner.stats.answeredCount = 199;
  CommProtocol(owner, owner).UpdateStats();
  // 2 of 201 is 0.99502 percent, and rounding to two decimals gives 100 hundredths. That has to
  // carry into the whole part as 1.00.
  EXPECT_EQ(owner.rateShown, "1.00");
  EXPECT_EQ(owner.fails, std::vector<int32_t>{2});
}

}  // namespace
}  // namespace zelvan
