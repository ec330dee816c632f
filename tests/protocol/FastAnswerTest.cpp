// Every answer to its own request: fast mode drops what comes after an
// attempt's wait until the line is quiet, refuses a frame that cannot be the
// command's answer, and a scan credits an answer only to the address it
// asked. Arrivals are scripted on the owner's clock, in ms after each write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeOwner.h"
#include "transaction/CommProtocol.h"

namespace zelvan {
namespace {

using Arrivals = std::vector<FakeOwner::Arrival>;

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

std::vector<ParseResult> Results(const FakeOwner& owner) {
  std::vector<ParseResult> out;
  for (const AttemptRecord& r : owner.attempts) out.push_back(r.result);
  return out;
}

TEST(FastAnswer, OnlyTheAnswerToTheRequestJustSentIsDecoded) {
  const std::string late = Answer42(1);
  const struct {
    const char* what;
    std::function<Arrivals(int)> unit;  // by request number
    int gapMs;
    std::vector<ParseResult> results;
    std::vector<int64_t> writes;       // when each request went out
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
      // An 0x43 answer (one on/off byte) in 0x42's wait is not 0x42's.
      {"a frame that does not fit the command", [](int n) {
         return n == 1 ? Arrivals{{100, Response("01")}} : Arrivals{{50, Answer42(n)}}; }, 0,
       {ParseResult::kLateOrForeign, ParseResult::kOk}, {0, 1000}, {}, 202},
  };
  for (const auto& c : cases) {
    FakeOwner owner;
    owner.fast = true;
    owner.gapMs = c.gapMs;
    owner.unit = [&](int n, const std::string&) { return c.unit(n); };
    CommProtocol protocol(owner, owner);
    EXPECT_EQ(protocol.Transact(0x42), c.decodedIndoor != 0 ? 0 : 1) << c.what;
    EXPECT_EQ(Results(owner), c.results) << c.what;
    EXPECT_EQ(owner.writeTimes, c.writes) << c.what;
    EXPECT_EQ(owner.discarded, c.dropped) << c.what;
    EXPECT_EQ(owner.drops.size(), c.dropped.size()) << c.what;
    EXPECT_EQ(owner.decoded.size(), c.decodedIndoor != 0 ? 1u : 0u) << c.what;
    if (c.decodedIndoor != 0) {
      EXPECT_EQ(owner.records.data.indoorTemp, c.decodedIndoor) << c.what;
    }
    const CommStats s = protocol.StatsSnapshot();
    EXPECT_EQ(s.sentCount, s.answeredCount + s.failureCount) << c.what;
    EXPECT_EQ(s.answeredCount, c.decodedIndoor != 0 ? 1u : 0u) << c.what;
  }
}

// The answer to the last 0x42 attempt comes while 0x82 is next: it has
// 0x82's INFO length, and would read as alarms raised. It is dropped before
// 0x82's request goes out.
TEST(FastAnswer, ALateAnswerOfTheSameLengthIsDroppedBeforeTheNextCommand) {
  FakeOwner owner;
  owner.fast = true;
  owner.unit = [](int n, const std::string& request) {
    if (Code(request) == "42") return Arrivals{{600, Answer42(n)}};
    return Arrivals{{50, Answer82NoAlarm()}};
  };
  CommProtocol protocol(owner, owner);
  EXPECT_EQ(protocol.Transact(0x42), 1);
  EXPECT_EQ(protocol.Transact(0x82), 0);
  EXPECT_EQ(owner.decoded, std::vector<uint8_t>{0x82});
  EXPECT_EQ(owner.records.alarms, AlarmFlags{});
  ASSERT_EQ(owner.drops.size(), 4u);
  EXPECT_EQ(owner.drops.back().command, 0x82);
  EXPECT_EQ(std::string(owner.drops.back().bytes.begin(), owner.drops.back().bytes.end()), Answer42(4));
  EXPECT_EQ(owner.writeTimes.back(), 3300 + 600 + 500);
}

TEST(FastAnswer, AStopDuringTheGuardSendsNothingMore) {
  FakeOwner owner;
  owner.fast = true;
  owner.stopAtMs = 700;  // after the first wait, within the guard
  CommProtocol protocol(owner, owner);
  EXPECT_EQ(protocol.Transact(0x42), 1);
  EXPECT_EQ(owner.written.size(), 1u);
  EXPECT_EQ(owner.guardWaits, std::vector<int>{500});
  EXPECT_EQ(owner.nowMs, 700);  // the guard's wait ended at the stop
}

// Fixed mode keeps its written behaviour: a retry takes the late answer to
// the attempt before it. An incomplete frame at the wait's end is told
// apart from silence, in both modes, and logged as silence is.
TEST(FastAnswer, FixedModeStillTakesALateAnswerButNamesAnIncompleteFrame) {
  FakeOwner late;
  late.unit = [](int n, const std::string&) {
    return n == 1 ? Arrivals{{600, Answer42(1)}} : Arrivals{{200, Answer42(n)}};
  };
  CommProtocol lateProtocol(late, late);
  EXPECT_EQ(lateProtocol.Transact(0x42), 0);
  EXPECT_EQ(Results(late), (std::vector<ParseResult>{ParseResult::kNoFrame, ParseResult::kOk}));
  EXPECT_EQ(late.records.data.indoorTemp, 201);  // request 1's answer, as written
  EXPECT_TRUE(late.discarded.empty());
  EXPECT_TRUE(late.guardWaits.empty());

  FakeOwner split;
  split.unit = [](int n, const std::string&) {
    const std::string a = Answer42(n);
    return n == 1 ? Arrivals{{480, a.substr(0, 20)}, {515, a.substr(20)}} : Arrivals{{50, a}};
  };
  CommProtocol splitProtocol(split, split);
  EXPECT_EQ(splitProtocol.Transact(0x42), 0);
  EXPECT_EQ(Results(split), (std::vector<ParseResult>{ParseResult::kIncomplete, ParseResult::kOk}));
  const std::vector<uint8_t>& part = split.attempts[0].answer;
  EXPECT_EQ(std::string(part.begin(), part.end()), Answer42(1).substr(0, 20));
  EXPECT_EQ(split.rxLines[0], "");  // logged as silence is
  EXPECT_EQ(split.notes[0], "(没有收到有效数据)");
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
    FakeOwner owner;
    owner.fast = true;
    owner.addressText = c.asked;
    owner.unit = [&](int, const std::string&) { return c.answers; };
    CommProtocol protocol(owner, owner);
    protocol.CheckAnswerAddress(true);
    EXPECT_EQ(protocol.TransactOnce(0x4F, 500), c.result == ParseResult::kOk ? 0 : 1) << c.what;
    EXPECT_EQ(Results(owner), std::vector<ParseResult>{c.result}) << c.what;
    EXPECT_EQ(owner.records.info.protocolVersion, c.result == ParseResult::kOk ? "0x21" : "") << c.what;
  }
}

// Address 1 answers 20 ms after the probe's wait; address 2 is silent. The
// late answer is dropped before address 2 is asked, after a quiet wait.
TEST(FastAnswer, AScanWaitsForTheLineToBeQuietBeforeTheNextAddress) {
  FakeOwner owner;
  owner.fast = true;
  owner.unit = [](int n, const std::string&) {
    return n == 1 ? Arrivals{{520, AnswerFrom("01", "")}} : Arrivals{};
  };
  CommProtocol protocol(owner, owner);
  protocol.CheckAnswerAddress(true);
  owner.addressText = "1";
  EXPECT_EQ(protocol.TransactOnce(kGetAddress, 500), 1);
  owner.addressText = "2";
  EXPECT_EQ(protocol.TransactOnce(kGetAddress, 500), 1);
  EXPECT_EQ(owner.discarded, std::vector<std::string>{AnswerFrom("01", "")});
  EXPECT_EQ(owner.writeTimes, (std::vector<int64_t>{0, 1020}));
  EXPECT_EQ(Results(owner), (std::vector<ParseResult>{ParseResult::kNoFrame, ParseResult::kNoFrame}));
}

}  // namespace
}  // namespace zelvan
