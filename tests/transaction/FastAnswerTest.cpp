// Every answer to its own request: fast mode drops what comes after an
// attempt's wait until the line is quiet, refuses a frame that cannot be the
// command's answer, and a scan credits an answer only to the address it
// asked. Arrivals are scripted on the line's clock, in ms after each write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestLine.h"

namespace zelvan {
namespace {

using Arrivals = std::vector<ScriptedLink::Arrival>;

// A 0x42 answer whose indoor temperature (tenths of ℃) tells which request
// it answers: 200 + the request's number.
std::string Answer42(int request) { return Response(Hex4(200 + static_cast<unsigned>(request)) + "0226FFDD"); }
std::string Answer82NoAlarm() { return Response("000000000000"); }
std::string AnswerFrom(const std::string& adr, const std::string& info) {
  std::string body = ResponseBody(info);
  body.replace(2, 2, adr);
  return Frame(body);
}
std::string Code(const std::string& request) { return request.substr(7, 2); }


TEST(FastAnswer, OnlyTheAnswerToTheRequestJustSentIsDecoded) {
  const std::string late = Answer42(1);
  const struct {
    const char* what;
    std::function<Arrivals(int)> unit;  // by request number
    int gapMs;
    std::vector<ParseResult> results;
    std::vector<int64_t> writes;       // when each request went out, from the first
    std::vector<std::string> dropped;  // Drop: lines
    int decodedIndoor;                 // 0: nothing decoded
  } cases[] = {
      {"in time", [](int n) { return Arrivals{{100, Answer42(n)}}; }, 0,
       {ParseResult::kOk}, {0}, {}, 201},
      // The line is quiet from the wait's end for another wait before a retry.
      {"silent", [](int) { return Arrivals{}; }, 0,
       {ParseResult::kNoFrame, ParseResult::kNoFrame, ParseResult::kNoFrame, ParseResult::kNoFrame},
       {0, 1000, 2000, 3000}, {}, 0},
      {"silent, with a gap", [](int) { return Arrivals{}; }, 200,
       {ParseResult::kNoFrame, ParseResult::kNoFrame, ParseResult::kNoFrame, ParseResult::kNoFrame},
       {0, 1200, 2400, 3600}, {}, 0},
      // Each answer comes 100 ms after its wait: dropped, and the guard
      // starts again from it.
      {"every answer 600 ms late", [](int n) { return Arrivals{{600, Answer42(n)}}; }, 0,
       {ParseResult::kNoFrame, ParseResult::kNoFrame, ParseResult::kNoFrame, ParseResult::kNoFrame},
       {0, 1100, 2200, 3300}, {Answer42(1), Answer42(2), Answer42(3)}, 0},
      // Same command, same length: only the time tells it was request 1's.
      {"a late answer, then one in time", [](int n) {
         return n == 1 ? Arrivals{{600, Answer42(1)}} : Arrivals{{50, Answer42(n)}}; }, 0,
       {ParseResult::kNoFrame, ParseResult::kOk}, {0, 1100}, {late}, 202},
      {"split across the wait's end", [](int n) {
         const std::string a = Answer42(n);
         return n == 1 ? Arrivals{{480, a.substr(0, 20)}, {515, a.substr(20)}} : Arrivals{{50, a}}; }, 0,
       {ParseResult::kIncomplete, ParseResult::kOk}, {0, 1015}, {late.substr(20)}, 202},
      // An 0x43 answer (one on/off byte) in 0x42's wait is not 0x42's; the
      // wait ends at it, and the guard counts from there.
      {"a frame that does not fit the command", [](int n) {
         return n == 1 ? Arrivals{{100, Response("01")}} : Arrivals{{50, Answer42(n)}}; }, 0,
       {ParseResult::kLateOrForeign, ParseResult::kOk}, {0, 600}, {}, 202},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.policy.fast = true;
    t.policy.gapMs = c.gapMs;
    t.link.unit = [&](int n, const std::string&) { return c.unit(n); };
    const int64_t start = t.clock.nowMs;
    EXPECT_EQ(t.Transact(0x42).Answered(), c.decodedIndoor != 0) << c.what;
    EXPECT_EQ(t.Results(), c.results) << c.what;
    std::vector<int64_t> writes;
    for (int64_t at : t.link.writeTimes) writes.push_back(at - start);
    EXPECT_EQ(writes, c.writes) << c.what;
    EXPECT_EQ(t.records.Dropped(), c.dropped) << c.what;
    std::vector<std::string> dropLines;
    for (const std::string& line : t.view.receive.Lines()) {
      if (line.rfind("Drop:", 0) == 0) dropLines.push_back(line);
    }
    EXPECT_EQ(dropLines.size(), c.dropped.size()) << c.what;
    EXPECT_EQ(t.records.decoded.size(), c.decodedIndoor != 0 ? 1u : 0u) << c.what;
    if (c.decodedIndoor != 0) {
      EXPECT_EQ(t.Records().data.indoorTemp, c.decodedIndoor) << c.what;
    }
    const CommStats s = t.Stats();
    EXPECT_EQ(s.sentCount, s.answeredCount + s.failureCount) << c.what;
    EXPECT_EQ(s.answeredCount, c.decodedIndoor != 0 ? 1u : 0u) << c.what;
  }
}

// The answer to the last 0x42 attempt comes while 0x82 is next: it has
// 0x82's INFO length, and would read as alarms raised. It is dropped before
// 0x82's request goes out.
TEST(FastAnswer, ALateAnswerOfTheSameLengthIsDroppedBeforeTheNextCommand) {
  TestLine t;
  t.policy.fast = true;
  t.link.unit = [](int n, const std::string& request) {
    if (Code(request) == "42") return Arrivals{{600, Answer42(n)}};
    return Arrivals{{50, Answer82NoAlarm()}};
  };
  const int64_t start = t.clock.nowMs;
  EXPECT_FALSE(t.Transact(0x42).Answered());
  EXPECT_TRUE(t.Transact(0x82).Answered());
  EXPECT_EQ(t.records.decoded, std::vector<uint8_t>{0x82});
  EXPECT_EQ(t.Records().alarms, AlarmFlags{});
  ASSERT_EQ(t.records.drops.size(), 4u);
  EXPECT_EQ(t.records.drops.back().command, 0x82);
  EXPECT_EQ(Chars(t.records.drops.back().bytes), Answer42(4));
  EXPECT_EQ(t.link.writeTimes.back() - start, 3300 + 600 + 500);
}

TEST(FastAnswer, AStopDuringTheGuardSendsNothingMore) {
  TestLine t;
  t.policy.fast = true;
  const int64_t start = t.clock.nowMs;
  t.clock.stopAtMs = start + 700;  // after the first wait, within the guard
  const TransactionOutcome outcome = t.Transact(0x42);
  EXPECT_FALSE(outcome.Answered());
  EXPECT_EQ(outcome.end, TransactionEnd::kStopped);
  EXPECT_EQ(t.link.written.size(), 1u);
  EXPECT_EQ(t.link.guardWaits, std::vector<int>{500});
  EXPECT_EQ(t.clock.nowMs - start, 700);  // the guard's wait ended at the stop
}

// After the first request the unit answers nothing and jabbers a byte every
// 10 ms for 6 s. No wait of the guard (500 ms) is ever quiet: each later
// attempt gives up after three of them, sending nothing, and says so. Once
// the line falls quiet the next transaction goes out and is answered; a
// stop within a jabbering guard ends it there.
TEST(FastAnswer, AGuardThatNeverSeesTheLineQuietFailsTheAttemptAndPollingGoesOn) {
  const auto unit = [](int n, const std::string&) {
    if (n > 1) return Arrivals{{100, Answer42(n)}};
    Arrivals jabber;
    for (int64_t at = 0; at < 6000; at += 10) jabber.push_back({at, "\x55"});
    return jabber;
  };
  TestLine t;
  t.policy.fast = true;
  t.link.unit = unit;
  const int64_t start = t.clock.nowMs;
  const TransactionOutcome jabbered = t.Transact(0x42);
  EXPECT_EQ(jabbered.end, TransactionEnd::kUnanswered);
  EXPECT_EQ(t.Results(), (std::vector<ParseResult>{ParseResult::kNoFrame, ParseResult::kLineNeverQuiet,
                                                   ParseResult::kLineNeverQuiet, ParseResult::kLineNeverQuiet}));
  EXPECT_EQ(t.clock.nowMs - start, 500 + 3 * 1500);
  EXPECT_TRUE(t.Transact(0x42).Answered());
  std::vector<int64_t> writes;
  for (int64_t at : t.link.writeTimes) writes.push_back(at - start);
  EXPECT_EQ(writes, (std::vector<int64_t>{0, 5990 + 500}));
  EXPECT_EQ(t.records.sent.size(), 2u);
  EXPECT_EQ(t.records.drops.size(), 4u);  // one per guard
  const CommStats s = t.Stats();  // the window's counts are of requests sent
  EXPECT_EQ(s.sentCount, 2u);
  EXPECT_EQ(s.answeredCount, 1u);
  EXPECT_EQ(s.failureCount, 1u);

  TestLine stopped;
  stopped.policy.fast = true;
  stopped.link.unit = unit;
  stopped.clock.stopAtMs = stopped.clock.nowMs + 1200;  // within the second attempt's guard
  EXPECT_EQ(stopped.Transact(0x42).end, TransactionEnd::kStopped);
  EXPECT_EQ(stopped.Results(), std::vector<ParseResult>{ParseResult::kNoFrame});
  EXPECT_EQ(stopped.clock.nowMs - start, 1200);
}

// Fixed mode keeps its written behaviour: a retry takes the late answer to
// the attempt before it. An incomplete frame at the wait's end is told
// apart from silence, in both modes, and logged as silence is.
TEST(FastAnswer, FixedModeStillTakesALateAnswerButNamesAnIncompleteFrame) {
  TestLine late;
  late.link.unit = [](int n, const std::string&) {
    return n == 1 ? Arrivals{{600, Answer42(1)}} : Arrivals{{200, Answer42(n)}};
  };
  EXPECT_TRUE(late.Transact(0x42).Answered());
  EXPECT_EQ(late.Results(), (std::vector<ParseResult>{ParseResult::kNoFrame, ParseResult::kOk}));
  EXPECT_EQ(late.Records().data.indoorTemp, 201);  // request 1's answer, as written
  EXPECT_TRUE(late.records.drops.empty());
  EXPECT_TRUE(late.link.guardWaits.empty());

  TestLine split;
  split.link.unit = [](int n, const std::string&) {
    const std::string a = Answer42(n);
    return n == 1 ? Arrivals{{480, a.substr(0, 20)}, {515, a.substr(20)}} : Arrivals{{50, a}};
  };
  EXPECT_TRUE(split.Transact(0x42).Answered());
  EXPECT_EQ(split.Results(), (std::vector<ParseResult>{ParseResult::kIncomplete, ParseResult::kOk}));
  EXPECT_EQ(Chars(split.records.attempts[0].answer), Answer42(1).substr(0, 20));
  const std::vector<std::string> rx = split.view.receive.Lines();
  EXPECT_EQ(rx[0], "Rx:(14:03:27)");  // logged as silence is
  EXPECT_EQ(rx[1], "(没有收到有效数据)");
}

// A test plan's transaction keeps the fixed wait and takes only its own
// answer: the same late answers as above never pass, yet each wait runs its
// full length (an answer in time is taken at the wait's end).
TEST(FastAnswer, OwnAnswersOnlyKeepTheFixedWaitAndTakeNoOtherAnswer) {
  const struct {
    const char* what;
    std::function<Arrivals(int)> unit;
    std::vector<ParseResult> results;
    std::vector<int64_t> writes;
    int decodedIndoor;
  } cases[] = {
      {"in time", [](int n) { return Arrivals{{100, Answer42(n)}}; }, {ParseResult::kOk}, {0}, 201},
      {"every answer 600 ms late", [](int n) { return Arrivals{{600, Answer42(n)}}; },
       {ParseResult::kNoFrame, ParseResult::kNoFrame, ParseResult::kNoFrame, ParseResult::kNoFrame},
       {0, 1100, 2200, 3300}, 0},
      {"a late answer, then one in time", [](int n) {
         return n == 1 ? Arrivals{{600, Answer42(1)}} : Arrivals{{50, Answer42(n)}}; },
       {ParseResult::kNoFrame, ParseResult::kOk}, {0, 1100}, 202},
      {"a frame that does not fit the command", [](int n) {
         return n == 1 ? Arrivals{{100, Response("01")}} : Arrivals{{50, Answer42(n)}}; },
       {ParseResult::kLateOrForeign, ParseResult::kOk}, {0, 1000}, 202},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.policy.ownAnswers = true;
    t.link.unit = [&](int n, const std::string&) { return c.unit(n); };
    const int64_t start = t.clock.nowMs;
    EXPECT_EQ(t.Transact(0x42).Answered(), c.decodedIndoor != 0) << c.what;
    EXPECT_EQ(t.Results(), c.results) << c.what;
    std::vector<int64_t> writes;
    for (int64_t at : t.link.writeTimes) writes.push_back(at - start);
    EXPECT_EQ(writes, c.writes) << c.what;
    EXPECT_EQ(t.clock.waits, std::vector<int>(c.results.size(), 500)) << c.what;
    if (c.decodedIndoor != 0) EXPECT_EQ(t.Records().data.indoorTemp, c.decodedIndoor) << c.what;
  }
}

// A scan asks one address at a time; an answer from any other address (a
// late one from the address before, or a unit that answers for another)
// fails the probe, and stores nothing of it.
TEST(FastAnswer, AScanCreditsAnAnswerOnlyToTheAddressAsked) {
  const std::string version = AnswerFrom("02", "");
  const struct {
    const char* what;
    std::string asked;
    Arrivals answers;
    ParseResult result;
  } cases[] = {
      {"the address asked", "02", {{30, version}}, ParseResult::kOk},
      {"another address", "03", {{30, version}}, ParseResult::kLateOrForeign},
      {"another address, then the one asked", "03", {{30, version}, {40, AnswerFrom("03", "")}},
       ParseResult::kLateOrForeign},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.policy = WaitPolicy{500, true, 0, 1, true};  // one fast attempt, its address checked
    t.address = static_cast<uint8_t>(std::stoi(c.asked));
    t.link.unit = [&](int, const std::string&) { return c.answers; };
    EXPECT_EQ(t.Transact(0x4F).Answered(), c.result == ParseResult::kOk) << c.what;
    EXPECT_EQ(t.Results(), std::vector<ParseResult>{c.result}) << c.what;
    EXPECT_EQ(t.Records().info.protocolVersion, c.result == ParseResult::kOk ? "0x21" : "") << c.what;
  }
}

// A unit that answers address 02 to a request for 01: fast mode refuses the
// answer and tries again after a quiet wait; the fixed wait keeps the
// template's disregard of ADR and takes it.
TEST(FastAnswer, FastModeRefusesAnAnswerFromAnotherAddressAndTriesAgain) {
  const std::string other = AnswerFrom("02", "00FD0226FFDD");
  const std::string own = AnswerFrom("01", "00FD0226FFDD");
  const struct {
    const char* what;
    bool fast;
    std::vector<std::string> answers;  // by request number, from 1
    std::vector<ParseResult> results;
    std::vector<int64_t> writes;
    size_t decoded;
  } cases[] = {
      {"fast: another address, then its own", true, {other, own},
       {ParseResult::kLateOrForeign, ParseResult::kOk}, {0, 600}, 1},
      {"fast: always another address", true, {other, other, other, other},
       {ParseResult::kLateOrForeign, ParseResult::kLateOrForeign, ParseResult::kLateOrForeign,
        ParseResult::kLateOrForeign},
       {0, 600, 1200, 1800}, 0},
      {"fixed: another address is taken", false, {other}, {ParseResult::kOk}, {0}, 1},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.policy.fast = c.fast;
    t.address = 1;
    t.link.unit = [&](int n, const std::string&) {
      return Arrivals{{100, c.answers[static_cast<size_t>(n - 1)]}};
    };
    const int64_t start = t.clock.nowMs;
    EXPECT_EQ(t.Transact(0x42).Answered(), c.decoded != 0) << c.what;
    EXPECT_EQ(t.Results(), c.results) << c.what;
    std::vector<int64_t> writes;
    for (int64_t at : t.link.writeTimes) writes.push_back(at - start);
    EXPECT_EQ(writes, c.writes) << c.what;
    EXPECT_EQ(t.records.decoded.size(), c.decoded) << c.what;
    EXPECT_EQ(t.Stats().answeredCount, c.decoded) << c.what;
  }
}

// Address 1 answers 20 ms after the probe's wait; address 2 is silent. The
// late answer is dropped before address 2 is asked, after a quiet wait.
TEST(FastAnswer, AScanWaitsForTheLineToBeQuietBeforeTheNextAddress) {
  TestLine t;
  t.policy = WaitPolicy{500, true, 0, 1, true};
  t.link.unit = [](int n, const std::string&) {
    return n == 1 ? Arrivals{{520, AnswerFrom("01", "")}} : Arrivals{};
  };
  const int64_t start = t.clock.nowMs;
  t.address = 1;
  EXPECT_FALSE(t.Transact(kGetAddress).Answered());
  t.address = 2;
  EXPECT_FALSE(t.Transact(kGetAddress).Answered());
  EXPECT_EQ(t.records.Dropped(), std::vector<std::string>{AnswerFrom("01", "")});
  EXPECT_EQ(t.link.writeTimes, (std::vector<int64_t>{start, start + 1020}));
  EXPECT_EQ(t.Results(), (std::vector<ParseResult>{ParseResult::kNoFrame, ParseResult::kNoFrame}));
}

}  // namespace
}  // namespace zelvan
