// The transaction over a line in memory: for each way a unit answers, the
// attempts made, their waits, the records reported and the totals the
// console derives from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/TestLine.h"

namespace zelvan {
namespace {

// Drives a scripted line, clock and view through whole transactions and compares what they
// recorded with tables of expected values. TestLine holds the parts: replies are handed out by
// request written, Transact() runs the attempts, and the records they report feed the totals, the
// log boxes and the shown rate. Failures come out as sent less answered, brought up to date when
// an attempt is judged. Hooks on the wait let a test act between the sending of a request and its
// judging, which is where late answers, stops and clears are tried. The last two tests feed
// records straight to the stream, without a line.
const std::string kAnswer = "~21016000400C00FD0226FFDDFAD7\r";

// The tables below fill this by position, so a field moved here must move in each row too. A
// result of 0 means answered, 1 means not.
struct Outcome {
  int result;
  std::vector<int> waits;
  uint32_t sent, answered, failures;
  std::vector<std::string> fails;
  std::string rate;
};

std::vector<std::string> FailLines(const TestLine& t) { return t.view.fail.Lines(); }

// Builds a new TestLine for each call, so counts, waits and logs start empty and table rows cannot
// affect one another.
Outcome RunWithReplies(std::vector<std::string> replies, int baud = 9600) {
  TestLine t;
  t.link.baud = baud;
  t.link.replies = std::move(replies);
  const int result = t.Transact(0x42).Answered() ? 0 : 1;
  const CommStats s = t.Stats();
  return {result, t.clock.waits, s.sentCount, s.answeredCount, s.failureCount, FailLines(t), t.view.State().rate};
}

// Fails({1, 2}) gives the lines for counts 1 and 2, both at 14:03:27, because the test clock
// stands still.
std::vector<std::string> Fails(std::initializer_list<int> counts) {
  std::vector<std::string> lines;
  for (int n : counts) lines.push_back("Fail(" + std::to_string(n) + "):(14:03:27)");
  return lines;
}

TEST(Transact, RetriesUntilAnswerOrFourAttempts) {
  const struct { const char* what; std::vector<std::string> replies; Outcome expected; TransactionEnd end; } cases[] = {
      {"first attempt answered", {kAnswer}, {0, {500}, 1, 1, 0, {}, "0.00"}, TransactionEnd::kAnswered},
      {"second attempt answered", {"", kAnswer}, {0, {500, 500}, 2, 1, 1, Fails({1}), "50.00"},
       TransactionEnd::kAnswered},
      {"only the fourth answered", {"", "", "", kAnswer},
       {0, {500, 500, 500, 500}, 4, 1, 3, Fails({1, 2, 3}), "75.00"}, TransactionEnd::kAnswered},
      {"silent device", {}, {1, {500, 500, 500, 500}, 4, 0, 4, Fails({1, 2, 3, 4}), "100.00"},
       TransactionEnd::kUnanswered},
      {"wrong answers only", {"~\r", Frame("21016004E000"), "junk", ""},
       {1, {500, 500, 500, 500}, 4, 0, 4, Fails({1, 2, 3, 4}), "100.00"}, TransactionEnd::kUnanswered},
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
    // The case runs again on a new line, because Outcome does not carry how the transaction ended
    // or its records.
    TestLine t;
    t.link.replies = c.replies;
    const TransactionOutcome outcome = t.Transact(0x42);
    EXPECT_EQ(outcome.end, c.end) << c.what;
    // There is one wait per attempt, the last included, so the expected waits also give the
    // expected number of attempts.
    EXPECT_EQ(outcome.attempts, static_cast<int>(c.expected.waits.size())) << c.what;
    ASSERT_EQ(t.records.outcomes.size(), 1u) << c.what;  // reported after its last attempt
    EXPECT_EQ(t.records.outcomes[0].id, t.records.attempts.back().transactionId) << c.what;
  }
}

TEST(Transact, WaitsByBaudRate) {
  // Doubling the rate from 1200 to 2400 halves the wait from 1250 to 625 ms; at 4800 and above it
  // stays at 500. A rate of zero or below also gets 500, so it must not reach a division.
  const struct { int baud, ms; } cases[] = {{1200, 1250}, {2400, 625}, {4800, 500}, {19200, 500}, {0, 500}, {-1, 500}};
  for (const auto& c : cases) EXPECT_EQ(RunWithReplies({kAnswer}, c.baud).waits, std::vector<int>{c.ms}) << c.baud;
}

// Each attempt is reported as sent before its wait, then as judged; the
// logs and totals follow from those records alone.
TEST(Transact, EachAttemptIsReportedSentThenJudgedAndTheLogsFollow) {
  TestLine t;
  t.clock.afterSleep = [&t] {
    // During the wait: the request is logged and counted, its answer not yet.
    EXPECT_EQ(t.records.sent.size(), t.clock.waits.size());
    // In the second wait, for example, two requests are sent but only one is judged. The clock has
    // already noted the current wait when this hook runs, so the subtraction cannot wrap below
    // zero.
    EXPECT_EQ(t.records.attempts.size(), t.clock.waits.size() - 1);
    EXPECT_EQ(t.view.send.Lines().size(), t.clock.waits.size());
    EXPECT_EQ(t.view.State().sent, std::to_string(t.clock.waits.size()));
  };
  t.Transact(0x42);
  EXPECT_EQ(t.view.send.Lines(), std::vector<std::string>(4, "Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)"));
  // Each silent attempt leaves two lines, the receive line and its note, so four attempts make
  // eight.
  EXPECT_EQ(t.view.receive.Lines(),
            (std::vector<std::string>{"Rx:(14:03:27)", "(没有收到有效数据)", "Rx:(14:03:27)", "(没有收到有效数据)",
                                      "Rx:(14:03:27)", "(没有收到有效数据)", "Rx:(14:03:27)", "(没有收到有效数据)"}));
  EXPECT_EQ(t.view.State().statuses, std::vector<std::string>(4, "FALSE"));
  EXPECT_EQ(t.view.State().answered, "");   // never written without an answer
  EXPECT_EQ(t.link.written.size(), 4u);  // a fresh frame per attempt
  ASSERT_EQ(t.records.attempts.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.records.attempts[static_cast<size_t>(i)].attempt, i + 1);
}

TEST(Transact, LateAnswerIsTakenByNextAttempt) {
  TestLine t;
  // The first attempt's answer arrives after its parse; the next parse finds
  // it, and the second answer stays queued for the next transaction.
  t.onWait = [&t](int attempt) {
    if (attempt == 1) t.link.Deliver(kAnswer + kAnswer);
  };
  EXPECT_TRUE(t.Transact(0x42).Answered());
  EXPECT_EQ(t.clock.waits.size(), 2u);
  // Two answers of 30 characters were delivered and the parse took one, so exactly 30 must remain;
  // a parse that emptied the buffer would lose the second.
  EXPECT_EQ(t.link.Rx().Count(), static_cast<int>(kAnswer.size()));
}

TEST(Transact, StopEndsTheTransactionAfterTheAttemptUnderWay) {
  // The number of requests written equals the wait in which the stop came, since the stop prevents
  // only the attempts after it. In the last row the answer to the second request still wins over
  // the stop.
  const struct { const char* what; std::vector<std::string> replies; int stopFrom; int result; size_t written; } cases[] = {
      {"stop during the first wait", {}, 1, 1, 1},
      {"stop during the third wait", {}, 3, 1, 3},
      {"answer already in when the stop comes", {"", kAnswer}, 2, 0, 2},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.link.replies = c.replies;
    t.stopFromAttempt = c.stopFrom;
    const TransactionOutcome outcome = t.Transact(0x42);
    EXPECT_EQ(outcome.Answered() ? 0 : 1, c.result) << c.what;
    EXPECT_EQ(outcome.end, c.result == 0 ? TransactionEnd::kAnswered : TransactionEnd::kStopped) << c.what;
    EXPECT_EQ(t.link.written.size(), c.written) << c.what;
    // The attempt cut short is still parsed and counted.
    EXPECT_EQ(t.view.receive.Lines().size(), 2 * c.written) << c.what;
    EXPECT_EQ(t.records.attempts.size(), c.written) << c.what;
    EXPECT_EQ(t.Stats().sentCount, c.written) << c.what;
  }
}

TEST(Transact, OnceMakesOneAttemptWithTheGivenWait) {
  const struct { const char* what; std::vector<std::string> replies; int result; uint32_t answered; } cases[] = {
      {"answered", {kAnswer}, 0, 1},
      {"silent", {}, 1, 0},
      {"answered only on a retry", {"", kAnswer}, 1, 0},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.link.replies = c.replies;
    t.policy.attempts = 1;
    // The policy's own wait replaces the one derived from the baud rate, which would be 500 ms
    // here. With a single attempt, the reply scripted for a second request is never reached.
    t.policy.waitMs = 120;
    EXPECT_EQ(t.Transact(0x50).Answered() ? 0 : 1, c.result) << c.what;
    EXPECT_EQ(t.clock.waits, std::vector<int>{120}) << c.what;
    EXPECT_EQ(t.link.written.size(), 1u) << c.what;
    EXPECT_EQ(t.Stats().sentCount, 1u) << c.what;
    EXPECT_EQ(t.Stats().answeredCount, c.answered) << c.what;
  }
}

// A line that went away takes nothing: no frame is written, logged or
// counted, and the wait still paces a caller that loops.
TEST(Transact, ALostLineTakesNoRequestAndStillPaces) {
  TestLine t;
  t.link.lost = true;
  const TransactionOutcome outcome = t.Transact(0x42);
  EXPECT_EQ(outcome.end, TransactionEnd::kLost);
  EXPECT_EQ(outcome.attempts, 0);
  EXPECT_TRUE(t.link.written.empty());
  EXPECT_TRUE(t.records.sent.empty());
  // One full wait passes although no attempt was made; without it, a caller that loops on a lost
  // line would spin.
  EXPECT_EQ(t.clock.waits, std::vector<int>{500});
  EXPECT_EQ(t.Stats().sentCount, 0u);
}

TEST(Statistics, OneFailureInThreeFramesShowsRoundedRate) {
  TestLine t;
  // The first transaction uses two requests, one silent and one answered, and the second uses one:
  // three sent, two answered, one failure.
  t.link.replies = {"", kAnswer, kAnswer};
  t.Transact(0x42);
  t.Transact(0x42);
  const CommStats s = t.Stats();
  EXPECT_EQ(s.sentCount, 3u);
  EXPECT_EQ(s.failureCount, 1u);
  // The comparison is exact and depends on the order of the float steps: 1/3 rounded first and
  // then multiplied by 100 gives 33.333336, whereas 100/3 in one step gives 33.333332.
  EXPECT_EQ(s.failureRate, 33.333336f);
  EXPECT_EQ(t.view.State().rate, "33.33");
  EXPECT_EQ(FailLines(t), Fails({1}));  // a failure count that stays the same logs nothing
}

TEST(Statistics, ClearShowsZerosWithoutFailLineAndCountsAfresh) {
  TestLine t;
  t.Transact(0x42);  // four failures
  // Empties the log of the four earlier Fail lines, so that a line written by the clear itself
  // would show.
  t.view.fail.Clear();
  t.ClearStats();
  EXPECT_EQ(t.view.State().sent, "0");
  EXPECT_EQ(t.view.State().answered, "0");
  EXPECT_EQ(t.view.State().failures, "0");
  EXPECT_EQ(t.view.State().rate, "0.00");
  EXPECT_TRUE(FailLines(t).empty());
  // Replies go by requests written over the life of the line. The first transaction used up four,
  // so the next one gets the fifth, silent, and the sixth, answered: two sent, one failure, 50.00.
  t.link.replies = {"", "", "", "", "", kAnswer};
  t.Transact(0x42);
  EXPECT_EQ(FailLines(t), Fails({1}));
  EXPECT_EQ(t.view.State().sent, "2");
  EXPECT_EQ(t.view.State().rate, "50.00");
}

TEST(Statistics, ClearBetweenSendAndParseKeepsCountsConsistent) {
  const struct { const char* what; std::string reply; } cases[] = {{"answered", kAnswer}, {"silent", ""}};
  for (const auto& c : cases) {
    TestLine t;
    // Clears in each wait, after the request was counted as sent and before its attempt is judged.
    // The silent case goes through this four times, the answered one once.
    t.onWait = [&](int) { t.ClearStats(); };
    t.link.replies = {c.reply, c.reply, c.reply, c.reply};
    t.Transact(0x42);
    const CommStats s = t.Stats();
    EXPECT_EQ(s.sentCount, 0u) << c.what;
    EXPECT_EQ(s.answeredCount, 0u) << c.what;  // an answer after the clear cannot exceed what was sent
    EXPECT_EQ(s.failureCount, 0u) << c.what;
    EXPECT_EQ(s.failureRate, 0.0f) << c.what;  // nothing sent: no division
    EXPECT_EQ(t.view.State().rate, "0.00") << c.what;
    EXPECT_TRUE(FailLines(t).empty()) << c.what;
    // What the boxes show in the end: zeros only.
    EXPECT_EQ(t.view.State().answered, "0") << c.what;
    EXPECT_EQ(t.view.State().sent, "0") << c.what;
    EXPECT_EQ(t.view.State().failures, "0") << c.what;
  }
}

// The view's failure box is held until the test lets it go.
struct HeldFailures {
  std::mutex mutex;
  std::condition_variable cv;
  bool inShow = false;
  bool served = false;

  // Called on the thread that is updating the view. Events other than the failure box pass
  // straight through; that one announces itself through inShow and blocks until served is set.
  void Hold(const std::string& event) {
    if (event.rfind("Failures:", 0) != 0) return;
    std::unique_lock lock(mutex);
    inShow = true;
    cv.notify_all();
    // Waiting gives up the mutex, which lets the test take it and set served. The limit of two
    // seconds keeps a missed release from blocking for good, and once served is set later failure
    // events pass without delay.
    cv.wait_for(lock, std::chrono::seconds(2), [&] { return served; });
  }
};

TEST(Statistics, ClearDuringAnotherThreadsDisplayComesWhollyAfterItAndEndsOnZeros) {
  test::FakeView view;
  HeldFailures held;
  FixedUtcClock utc;
  RecordStream stream;
  StandardSubscribers subscribers(stream, view, utc);
  AttemptRecord silent;
  for (int i = 0; i < 4; ++i) stream.OnSent(SentRequest{});  // four silent attempts
  // Set only after the four sends, so that their updates are not passed to the hold.
  view.onShown = [&](const std::string& event) { held.Hold(event); };
  std::thread poll([&] { stream.OnAttempt(silent); });  // the failure count is about to change
  {
    std::unique_lock lock(held.mutex);
    held.cv.wait(lock, [&] { return held.inShow; });
  }
  // Starts while the poll thread is still inside its failure update. A clear that did not wait for
  // that update could leave old values on the view after its zeros.
  std::thread clearer([&] { stream.OnStatsCleared(0); });
  {
    std::lock_guard lock(held.mutex);
    held.served = true;
    held.cv.notify_all();
  }
  poll.join();
  clearer.join();

  const std::vector<std::string> events = view.Events();
  const auto clear = std::find(events.begin(), events.end(), "Sent:0");
  ASSERT_NE(clear, events.end());
  // Compares everything from the clear's first event to the end, so a late value from the poll
  // thread, between the zeros or after them, fails the test.
  EXPECT_EQ(std::vector<std::string>(clear, events.end()),
            (std::vector<std::string>{"Sent:0", "Answered:0", "Failures:0", "Rate:0.00"}));
  // Four requests are sent and none answered, so the first judged attempt takes the count from 0
  // to 4 in one step and logs a single line.
  EXPECT_EQ(view.fail.Lines(), std::vector<std::string>{"Fail(4):(08:00:00)"});  // written before the clear
}

TEST(Statistics, TwoOfTwoHundredOneCarriesToOnePercent) {
  TestLine t;
  for (int i = 0; i < 201; ++i) t.stream.OnSent(SentRequest{});
  AttemptRecord answered;
  answered.result = ParseResult::kOk;
  for (int i = 0; i < 199; ++i) t.stream.OnAttempt(answered);
  // 2 / 201 is 0.99502 percent, which rounds at two decimals to 1.00, so the carry must reach the
  // whole part.
  EXPECT_EQ(t.view.State().rate, "1.00");
  // Each answered record lowers the failures by one, from 200 after the first to 2 after the last,
  // so only the last line is compared.
  EXPECT_EQ(FailLines(t).back(), "Fail(2):(14:03:27)");
}

}  // namespace
}  // namespace zelvan
