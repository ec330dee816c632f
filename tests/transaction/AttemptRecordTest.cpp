// What the transaction publishes of each attempt: one record per attempt,
// in order, with the bytes both ways and one meaning per result; a decoded
// answer only after a valid one. And fast mode's drop of leftovers (more
// of fast mode in FastAnswerTest).
#include <gtest/gtest.h>

#include "support/TestLine.h"

namespace zelvan {
namespace {

const std::string kAnswer = "~21016000400C00FD0226FFDDFAD7\r";
const std::string kRequest42 = "~210160420000FDB0\r";

TEST(AttemptRecord, EveryAttemptIsPublishedInOrderWithBothFrames) {
  TestLine t;
  t.link.replies = {"", kAnswer};
  ASSERT_TRUE(t.Transact(0x42).Answered());

  const std::vector<AttemptRecord>& attempts = t.records.attempts;
  ASSERT_EQ(attempts.size(), 2u);
  ASSERT_EQ(t.records.sent.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const AttemptRecord& r = attempts[static_cast<size_t>(i)];
    EXPECT_EQ(r.attempt, i + 1);
    EXPECT_EQ(r.command, 0x42);
    EXPECT_EQ(r.address, 0x01);
    EXPECT_EQ(r.transactionId, 1u);
    EXPECT_EQ(Chars(r.request), kRequest42);
    EXPECT_EQ(t.records.sent[static_cast<size_t>(i)].attempt, i + 1);
  }
  EXPECT_EQ(attempts[0].result, ParseResult::kNoFrame);
  EXPECT_TRUE(attempts[0].answer.empty());
  EXPECT_EQ(attempts[0].answerMs, -1);
  EXPECT_EQ(attempts[1].result, ParseResult::kOk);
  EXPECT_EQ(Chars(attempts[1].answer), kAnswer);
  EXPECT_EQ(attempts[1].protocolVersion, "0x21");
  EXPECT_EQ(t.records.decoded, std::vector<uint8_t>{0x42});
}

TEST(AttemptRecord, EachFailureHasItsOwnResultWhereTheCodesShareANumber) {
  const struct {
    const char* what;
    std::string reply;
    ParseResult result;
    int code;
    uint8_t rtn;
  } cases[] = {
      {"no frame", "", ParseResult::kNoFrame, 1, 0},
      {"version", Frame(ResponseBody("00FD0226FFDD", "20")), ParseResult::kBadVersion, 1, 0},
      {"checksum", "~21016000400C00FD0226FFDEFAD7\r", ParseResult::kBadChecksum, 2, 0},
      {"return code", Frame(ResponseBody("", "21", "60", "04")), ParseResult::kBadReturnCode, 4, 4},
      {"length", Frame("21016000400C00FD0226FF"), ParseResult::kBadLength, 4, 0},
      {"too short", "~2101\r", ParseResult::kTooShort, 4, 0},
      {"device type", Frame(ResponseBody("", "21", "61")), ParseResult::kBadDeviceType, 6, 0},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.link.line = c.reply;
    EXPECT_EQ(t.protocol.ParseResponse(t.link, 0x42), c.code) << c.what;
    EXPECT_EQ(t.protocol.LastResult(), c.result) << c.what;
    EXPECT_EQ(ResultCode(c.result), c.code) << c.what;
    t.link.replies = {c.reply, c.reply, c.reply, c.reply};
    const TransactionOutcome outcome = t.Transact(0x42);
    ASSERT_FALSE(t.records.attempts.empty()) << c.what;
    EXPECT_EQ(t.records.attempts.back().result, c.result) << c.what;
    EXPECT_EQ(t.records.attempts.back().returnCode, c.rtn) << c.what;
    EXPECT_EQ(outcome.lastResult, c.result) << c.what;
    EXPECT_TRUE(t.records.decoded.empty()) << c.what;
  }
}

TEST(FastMode, LeftoversAreDroppedBeforeATransaction) {
  TestLine t;
  t.policy.fast = true;
  t.link.Deliver(kAnswer);  // a late answer to an earlier command
  t.link.replies = {"", Response("01")};
  EXPECT_TRUE(t.Transact(0x43).Answered());
  EXPECT_EQ(t.records.Dropped(), std::vector<std::string>{kAnswer});
  ASSERT_EQ(t.records.attempts.size(), 2u);
  EXPECT_EQ(t.records.attempts[0].result, ParseResult::kNoFrame);  // the leftover was not taken

  TestLine fixed;  // the written behaviour: the leftover answers the next command
  fixed.link.Deliver(kAnswer);
  EXPECT_TRUE(fixed.Transact(0x43).Answered());
  EXPECT_TRUE(fixed.records.drops.empty());
  EXPECT_EQ(fixed.records.attempts.size(), 1u);
}

}  // namespace
}  // namespace zelvan
