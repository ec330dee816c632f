// What the transaction publishes of each attempt: one record per attempt,
// in order, with the bytes both ways and one meaning per result; a decoded
// answer only after a valid one. And fast mode's drop of leftovers (more
// of fast mode in FastAnswerTest).
#include <gtest/gtest.h>

#include "FakeOwner.h"
#include "transaction/CommProtocol.h"

namespace zelvan {
namespace {

// Thirty characters: the start sign, version 21, address 01, device type 60, return code 00,
// length 400C for twelve info characters, the info, checksum FAD7 and the carriage return.
const std::string kAnswer = "~21016000400C00FD0226FFDDFAD7\r";
const std::string kRequest42 = "~210160420000FDB0\r";

std::string Chars(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(AttemptRecord, EveryAttemptIsPublishedInOrderWithBothFrames) {
  FakeOwner owner;
  // The empty reply plays a silent device: the first attempt fails, and Transact reaches 0 only
  // through the second.
  owner.replies = {"", kAnswer};
  CommProtocol protocol(owner, owner);
  ASSERT_EQ(protocol.Transact(0x42), 0);

  ASSERT_EQ(owner.attempts.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const AttemptRecord& r = owner.attempts[static_cast<size_t>(i)];
    EXPECT_EQ(r.attempt, i + 1);
    EXPECT_EQ(r.command, 0x42);
    EXPECT_EQ(r.address, 0x01);
    EXPECT_EQ(Chars(r.request), kRequest42);
  }
  EXPECT_EQ(owner.attempts[0].result, ParseResult::kNoFrame);
  EXPECT_TRUE(owner.attempts[0].answer.empty());
  EXPECT_EQ(owner.attempts[0].answerMs, -1);
  EXPECT_EQ(owner.attempts[1].result, ParseResult::kOk);
  EXPECT_EQ(Chars(owner.attempts[1].answer), kAnswer);
  // One entry for two attempts: decoding follows the valid second answer, not the silence before
  // it.
  EXPECT_EQ(owner.decoded, std::vector<uint8_t>{0x42});
}

TEST(AttemptRecord, EachFailureHasItsOwnResultWhereTheCodesShareANumber) {
  // Code 1 covers both silence and a wrong version, and code 4 a return code, a wrong length and a
  // short frame, so only the ParseResult tells these apart. The checksum case turns the last info
  // D into E and keeps FAD7. The length case still announces twelve info characters with 400C but
  // carries ten.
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
    FakeOwner owner;
    owner.replies = {c.reply};
    CommProtocol protocol(owner, owner);
    // The line is parsed directly first, with no request sent; Transact must then come to the same
    // result through its attempts.
    owner.line = c.reply;
    EXPECT_EQ(protocol.ParseResponse(0x42), c.code) << c.what;
    EXPECT_EQ(protocol.LastResult(), c.result) << c.what;
    EXPECT_EQ(ResultCode(c.result), c.code) << c.what;
    // The reply is queued four times so that retries meet the same failure and the last record can
    // be checked.
    owner.replies = {c.reply, c.reply, c.reply, c.reply};
    protocol.Transact(0x42);
    ASSERT_FALSE(owner.attempts.empty()) << c.what;
    EXPECT_EQ(owner.attempts.back().result, c.result) << c.what;
    // Only a return code sent by the device is recorded: the length and short-frame cases also
    // give code 4, yet leave 0 here.
    EXPECT_EQ(owner.attempts.back().returnCode, c.rtn) << c.what;
    EXPECT_TRUE(owner.decoded.empty()) << c.what;
  }
}

TEST(FastMode, LeftoversAreDroppedBeforeATransaction) {
  FakeOwner owner;
  owner.fast = true;
  CommProtocol protocol(owner, owner);
  owner.Deliver(kAnswer);  // a late answer to an earlier command
  owner.replies = {"", Response("01")};
  EXPECT_EQ(protocol.Transact(0x43), 0);
  EXPECT_EQ(owner.discarded, std::vector<std::string>{kAnswer});
  ASSERT_EQ(owner.attempts.size(), 2u);
  EXPECT_EQ(owner.attempts[0].result, ParseResult::kNoFrame);  // the leftover was not taken

  FakeOwner fixed;  // the written behaviour: the leftover answers the next command
  CommProtocol written(fixed, fixed);
  fixed.Deliver(kAnswer);
  EXPECT_EQ(written.Transact(0x43), 0);
  EXPECT_TRUE(fixed.discarded.empty());
  EXPECT_EQ(fixed.attempts.size(), 1u);
}

}  // namespace
}  // namespace zelvan
