// How the console's plan line tells a transaction's end from its attempt
// records: an answer counts only when it is the request's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/ConsolePlanLine.h"
#include "tools/sim/SimFrame.h"

namespace zelvan::plan {
namespace {

// An attempt at unit 1 for 0x42 whose answer is `frame`, its last byte
// `answerMs` after the request (-1: it came before the request was written).
AttemptRecord Attempt(const std::string& frame, int32_t answerMs,
                      ParseResult result = ParseResult::kOk) {
  AttemptRecord r;
  r.address = 1;
  r.command = 0x42;
  r.answer.assign(frame.begin(), frame.end());
  r.answerMs = frame.empty() ? -1 : answerMs;
  r.result = frame.empty() && result == ParseResult::kOk ? ParseResult::kNoFrame : result;
  return r;
}

const std::string kOwn = sim::SimFrame::BuildAnswer(1, 0, {0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD});
const std::string kOtherUnit = sim::SimFrame::BuildAnswer(2, 0, {0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD});
const std::string kOnOffAnswer = sim::SimFrame::BuildAnswer(1, 0, {0x01});  // 0x43's INFO

struct OutcomeCase {
  const char* what;
  std::vector<AttemptRecord> attempts;
  bool lost, stopped;
  LineEnd end;
  ParseResult result;
  // From the end of the first request to the answer taken; -1 when none.
  // Each attempt is written 1000 ms after the one before it.
  int64_t tookMs;
};

TEST(ConsolePlanLineTest, OnlyTheRequestsOwnAnswerCountsAsAnswered) {
  const OutcomeCase cases[] = {
      {"its own answer", {Attempt(kOwn, 40)}, false, false, LineEnd::kAnswered, ParseResult::kOk, 40},
      {"answered at the third attempt",
       {Attempt("", 0), Attempt(kOwn, 0, ParseResult::kBadChecksum), Attempt(kOwn, 35)}, false, false,
       LineEnd::kAnswered, ParseResult::kOk, 2035},
      {"a late answer to the first attempt, taken in the second's wait",
       {Attempt("", 0), Attempt(kOwn, 300)}, false, false, LineEnd::kAnswered, ParseResult::kOk, 1300},
      {"an answer that came before the request", {Attempt(kOwn, -1)}, false, false,
       LineEnd::kBadAnswer, ParseResult::kLateOrForeign, -1},
      {"another unit's answer", {Attempt(kOtherUnit, 30)}, false, false, LineEnd::kBadAnswer,
       ParseResult::kLateOrForeign, -1},
      {"another command's answer", {Attempt(kOnOffAnswer, 30)}, false, false, LineEnd::kBadAnswer,
       ParseResult::kLateOrForeign, -1},
      {"refused as foreign by the core", {Attempt(kOtherUnit, 30, ParseResult::kLateOrForeign)}, false,
       false, LineEnd::kBadAnswer, ParseResult::kLateOrForeign, -1},
      {"silence", {Attempt("", 0), Attempt("", 0), Attempt("", 0), Attempt("", 0)}, false, false,
       LineEnd::kUnanswered, ParseResult::kNoFrame, -1},
      {"only bad frames", {Attempt(kOwn, 20, ParseResult::kBadChecksum)}, false, false,
       LineEnd::kBadAnswer, ParseResult::kBadChecksum, -1},
      {"the port went during the attempts", {Attempt("", 0)}, true, false, LineEnd::kLost,
       ParseResult::kNoFrame, -1},
      {"nothing sent on a lost port", {}, true, false, LineEnd::kLost, ParseResult::kNoFrame, -1},
      {"stopped before an answer", {Attempt("", 0)}, false, true, LineEnd::kStopped,
       ParseResult::kNoFrame, -1},
      {"its answer came before the stop", {Attempt(kOwn, 40)}, false, true, LineEnd::kAnswered,
       ParseResult::kOk, 40},
  };
  for (OutcomeCase c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t i = 0; i < c.attempts.size(); ++i) c.attempts[i].writtenLineMs = 5000 + 1000 * static_cast<int64_t>(i);
    const Reply reply = ConsolePlanLine::Judged(c.attempts, c.lost, c.stopped);
    EXPECT_EQ(LineEndName(LineEndOf(reply)), std::string(LineEndName(c.end)));
    EXPECT_EQ(ResultName(LastResult(reply)), std::string(ResultName(c.result)));
    EXPECT_EQ(reply.Attempts().size(), c.attempts.size());
    EXPECT_EQ(AnsweredAtMs(reply) < 0 ? -1 : AnsweredAtMs(reply) - FirstWrittenMs(reply), c.tookMs);
  }
}

}  // namespace
}  // namespace zelvan::plan
