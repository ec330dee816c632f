// Per-command figures from scripted attempt records: every cause, late
// answers, answer-time percentiles over known sets, the total, clearing,
// and the JSON the CLI prints.
#include "insight/stats/CommandStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "protocol/AnswerInfoLength.h"
#include "insight/stats/PerCommandJson.h"

namespace zelvan {
namespace {

// An attempt at `cid2`; a valid answer gets a frame that fits the command
// unless `infoChars` says otherwise.
AttemptRecord Attempt(uint8_t cid2, ParseResult result, int32_t ms = -1, int attempt = 1,
                      int infoChars = -2) {
  AttemptRecord r;
  r.command = cid2;
  r.attempt = attempt;
  r.result = result;
  r.answerMs = ms;
  if (result != ParseResult::kNoFrame) {
    // -2 asks for the length the command expects, and max() turns a negative expectation into 0.
    // Passing 12 instead gives a frame of 18 + 12 = 30 characters.
    const int info = infoChars == -2 ? std::max(0, ExpectedAnswerInfoChars(cid2)) : infoChars;
    // Failed results other than kNoFrame get a frame too. Its characters are all '0', so only the
    // length sets one frame apart from another.
    r.answer.assign(static_cast<size_t>(18 + info), '0');
  }
  return r;
}

// Looks a row up by its code. A command without a row gives a default one, static so that the
// reference stays valid; otherwise the reference points into `s` and must not outlive it.
const CommandFigures& Row(const CommandStatsSnapshot& s, uint8_t cid2) {
  static const CommandFigures kNone;
  for (const auto& f : s.commands)
    if (f.command == cid2) return f;
  return kNone;
}

// Twelve listed failures and three refusals make 15 attempts, and the causes must add up to the
// same: 2 + 2 + 1 + 1 + 1 + 2 + 2 = 11 from the named counters and 4 from the return codes.
TEST(CommandStats, EachFailedResultCountsUnderItsCause) {
  CommandStats stats;
  const ParseResult failures[] = {
      ParseResult::kNoFrame,       ParseResult::kNoFrame,     ParseResult::kBadChecksum,
      ParseResult::kTooShort,      ParseResult::kBadLength,   ParseResult::kBadVersion,
      ParseResult::kBadDeviceType, ParseResult::kBadReturnCode, ParseResult::kIncomplete,
      ParseResult::kLateOrForeign, ParseResult::kIncomplete,   ParseResult::kLineNeverQuiet};
  for (ParseResult r : failures) stats.OnAttempt(Attempt(0x42, r));
  for (uint8_t rtn : {0x04, 0x02, 0x04}) {
    AttemptRecord r = Attempt(0x42, ParseResult::kBadReturnCode);
    r.returnCode = rtn;
    stats.OnAttempt(r);
  }
  const CommandFigures f = stats.Snapshot().commands.at(0);
  EXPECT_EQ(f.noAnswer, 2u);   // an incomplete frame is not silence
  EXPECT_EQ(f.incomplete, 2u);
  EXPECT_EQ(f.lateOrForeign, 1u);
  EXPECT_EQ(f.lineNeverQuiet, 1u);
  EXPECT_EQ(f.checksum, 1u);
  EXPECT_EQ(f.malformed, 2u);  // too short, wrong length
  EXPECT_EQ(f.mismatch, 2u);   // version, CID1
  using Codes = std::vector<std::pair<uint8_t, uint32_t>>;
  // The kBadReturnCode in the list above sets no code and is expected under 0x00. Codes come out
  // ascending, though 0x04 was recorded before 0x02.
  EXPECT_EQ(f.returnCodes, (Codes{{0x00, 1}, {0x02, 1}, {0x04, 2}}));
  EXPECT_EQ(f.attempts, 15u);
  EXPECT_EQ(f.answered, 0u);
  EXPECT_EQ(f.Failed(), 15u);
  EXPECT_EQ(f.answerTime.count, 0u);
}

// A transaction is counted where the attempt number is 1. Attempts 1 to 4 make the first, the
// following 1 and 2 the second: 2 transactions, 4 + 2 = 6 attempts, five of them failed.
TEST(CommandStats, TransactionsCountFirstAttemptsAndRetriesCountAsAttempts) {
  CommandStats stats;
  for (int attempt = 1; attempt <= 4; ++attempt)
    stats.OnAttempt(Attempt(0x43, ParseResult::kNoFrame, -1, attempt));
  stats.OnAttempt(Attempt(0x43, ParseResult::kNoFrame, -1, 1));
  stats.OnAttempt(Attempt(0x43, ParseResult::kOk, 30, 2));
  // Held by value, because Row returns a reference into a temporary snapshot that dies at the end
  // of this statement.
  const CommandFigures f = Row(stats.Snapshot(), 0x43);
  EXPECT_EQ(f.transactions, 2u);
  EXPECT_EQ(f.attempts, 6u);
  EXPECT_EQ(f.answered, 1u);
  EXPECT_EQ(f.Failed(), 5u);
}

// p95 is the value at rank ceil(0.95 * n) in sorted order, so it is a recorded time and not an
// interpolated one. Two values give rank ceil(1.9) = 2, hence 20.
TEST(CommandStats, AnswerTimesGiveMinMeanNearestRankP95AndMax) {
  const struct {
    std::vector<int32_t> times;
    int32_t min, p95, max;
    double mean;
  } cases[] = {
      {{42}, 42, 42, 42, 42.0},
      {{10, 20}, 10, 20, 20, 15.0},
      // 20 values: rank ceil(19.0) = 19, the 19th smallest
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 300, 400}, 1, 300, 400, 43.55},
      // 21 values: rank ceil(19.95) = 20
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 9}, 0, 7, 9, 16.0 / 21},
  };
  for (const auto& c : cases) {
    CommandStats stats;
    std::vector<int32_t> shuffled = c.times;
    // The figures must not depend on arrival order; the fixed seed keeps a failure repeatable.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (int32_t ms : shuffled) stats.OnAttempt(Attempt(0x82, ParseResult::kOk, ms));
    const AnswerTimeFigures t = stats.Snapshot().commands.at(0).answerTime;
    EXPECT_EQ(t.count, c.times.size());
    EXPECT_EQ(t.minMs, c.min);
    EXPECT_EQ(t.p95Ms, c.p95);
    EXPECT_EQ(t.maxMs, c.max);
    EXPECT_DOUBLE_EQ(t.meanMs, c.mean);
  }
}

// Ten times of 100 ms take ranks 1 to 10, so p95 falls on the single long one. A time past
// kHistogramMs must come back as recorded, neither clipped to the limit nor left out.
TEST(CommandStats, TimesBeyondTheHistogramKeepAnExactMaximum) {
  CommandStats stats;
  for (int i = 0; i < 10; ++i) stats.OnAttempt(Attempt(0x42, ParseResult::kOk, 100));
  stats.OnAttempt(Attempt(0x42, ParseResult::kOk, CommandStats::kHistogramMs + 5000));
  const AnswerTimeFigures t = stats.Snapshot().total.answerTime;
  EXPECT_EQ(t.maxMs, CommandStats::kHistogramMs + 5000);
  EXPECT_EQ(t.p95Ms, CommandStats::kHistogramMs + 5000);  // rank 11 of 11 lies in the overflow
}

// The result is kOk in all three records; the frame's length alone marks an answer as late. Its
// time is then kept out of the figures, so the minimum for 0x45 is 80 and not 3.
TEST(CommandStats, AnswerThatDoesNotFitIsLateCountedAnsweredAndLeftOutOfTimes) {
  CommandStats stats;
  stats.OnAttempt(Attempt(0x45, ParseResult::kOk, 3, 1, 12));  // an 0x42 answer arriving late
  stats.OnAttempt(Attempt(0x45, ParseResult::kOk, 80));
  stats.OnAttempt(Attempt(0x51, ParseResult::kOk, 90, 1, 14));  // a clock answer to 0x51
  const CommandStatsSnapshot s = stats.Snapshot();
  EXPECT_EQ(Row(s, 0x45).lateAnswers, 1u);
  EXPECT_EQ(Row(s, 0x45).answered, 2u);
  EXPECT_EQ(Row(s, 0x45).answerTime.count, 1u);
  EXPECT_EQ(Row(s, 0x45).answerTime.minMs, 80);
  EXPECT_EQ(Row(s, 0x51).lateAnswers, 1u);
  EXPECT_EQ(s.total.lateAnswers, 2u);
  EXPECT_EQ(s.total.answerTime.count, 1u);
}

// Rows are ordered by command code, not by first use. The total's mean weighs each answer equally,
// (50 + 10 + 30) / 3 = 30, whereas averaging the two row means would give (20 + 50) / 2 = 35.
TEST(CommandStats, RowsForUsedCommandsOnlyAndATotalThatSumsThem) {
  CommandStats stats;
  stats.OnAttempt(Attempt(0x83, ParseResult::kOk, 50));
  stats.OnAttempt(Attempt(0x42, ParseResult::kOk, 10));
  stats.OnAttempt(Attempt(0x42, ParseResult::kBadChecksum, -1, 1));
  stats.OnAttempt(Attempt(0x42, ParseResult::kOk, 30, 2));
  const CommandStatsSnapshot s = stats.Snapshot();
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].command, 0x42);
  EXPECT_EQ(s.commands[1].command, 0x83);
  EXPECT_EQ(s.total.transactions, 3u);
  EXPECT_EQ(s.total.attempts, 4u);
  EXPECT_EQ(s.total.answered, 3u);
  EXPECT_EQ(s.total.checksum, 1u);
  EXPECT_EQ(s.total.answerTime.minMs, 10);
  EXPECT_EQ(s.total.answerTime.maxMs, 50);
  EXPECT_DOUBLE_EQ(s.total.answerTime.meanMs, 30.0);
}

// The 70 ms answer after Clear() shows that nothing stayed behind: a minimum that outlived it
// would still read 10.
TEST(CommandStats, ClearForgetsEveryCommandAndTheTotal) {
  CommandStats stats;
  stats.OnAttempt(Attempt(0x42, ParseResult::kOk, 10));
  stats.OnAttempt(Attempt(0x43, ParseResult::kNoFrame));
  stats.Clear();
  CommandStatsSnapshot s = stats.Snapshot();
  EXPECT_TRUE(s.commands.empty());
  EXPECT_EQ(s.total.attempts, 0u);
  EXPECT_EQ(s.total.answerTime.count, 0u);
  stats.OnAttempt(Attempt(0x42, ParseResult::kOk, 70));
  s = stats.Snapshot();
  EXPECT_EQ(s.total.answerTime.minMs, 70);
}

// The whole text is compared, so key order, spacing and the hex form of codes are checked too. For
// 0x42 the times 40 and 45 give mean 42.5 and, at rank ceil(1.9) = 2, a p95 of 45.
TEST(PerCommandJson, ReportsEveryFigureOfEachCommandAndTheTotal) {
  CommandStats stats;
  stats.OnAttempt(Attempt(0x42, ParseResult::kNoFrame, -1, 1));
  AttemptRecord refused = Attempt(0x42, ParseResult::kBadReturnCode, -1, 2);
  refused.returnCode = 0x04;
  stats.OnAttempt(refused);
  stats.OnAttempt(Attempt(0x42, ParseResult::kOk, 40, 3));
  stats.OnAttempt(Attempt(0x42, ParseResult::kOk, 45, 1));
  // Twelve INFO characters do not fit 0x45, so this answer is late and adds no time, which leaves
  // the row's answerMs null.
  stats.OnAttempt(Attempt(0x45, ParseResult::kOk, 2, 1, 12));
  // Two reports of two bytes each must give drops 2: reports are counted, not bytes.
  for (int i = 0; i < 2; ++i) stats.OnDropped(DroppedBytes{0, 1, 0x42, {0x7E, 0x0D}});
  const std::string figures42 =
      "\"transactions\": 2, \"attempts\": 4, \"answered\": 2, \"failed\": {\"noAnswer\": 1, "
      "\"incomplete\": 0, \"lateOrForeign\": 0, \"lineNeverQuiet\": 0, \"checksum\": 0, \"malformed\": 0, \"mismatch\": 0, \"returnCode\": {\"0x04\": 1}}, "
      "\"lateAnswers\": 0, \"drops\": 2, \"answerMs\": {\"count\": 2, \"min\": 40, \"mean\": 42.5, \"p95\": 45, "
      "\"max\": 45}}";
  const std::string figures45 =
      "\"transactions\": 1, \"attempts\": 1, \"answered\": 1, \"failed\": {\"noAnswer\": 0, "
      "\"incomplete\": 0, \"lateOrForeign\": 0, \"lineNeverQuiet\": 0, \"checksum\": 0, \"malformed\": 0, \"mismatch\": 0, \"returnCode\": {}}, "
      "\"lateAnswers\": 1, \"drops\": 0, \"answerMs\": null}";
  const std::string total =
      "{\"transactions\": 3, \"attempts\": 5, \"answered\": 3, \"failed\": {\"noAnswer\": 1, "
      "\"incomplete\": 0, \"lateOrForeign\": 0, \"lineNeverQuiet\": 0, \"checksum\": 0, \"malformed\": 0, \"mismatch\": 0, \"returnCode\": {\"0x04\": 1}}, "
      "\"lateAnswers\": 1, \"drops\": 2, \"answerMs\": {\"count\": 2, \"min\": 40, \"mean\": 42.5, \"p95\": 45, "
      "\"max\": 45}}";
  EXPECT_EQ(PerCommandJson(stats.Snapshot()),
            "{\"commands\": [{\"command\": \"0x42\", " + figures42 + ", {\"command\": \"0x45\", " +
                figures45 + "], \"total\": " + total + "}");
}

// Counts are written as 0, but answerMs is null, so a reader can tell no times from times of 0 ms.
TEST(PerCommandJson, NothingSentGivesNoCommandsAndAZeroTotal) {
  EXPECT_EQ(PerCommandJson(CommandStats().Snapshot()),
            "{\"commands\": [], \"total\": {\"transactions\": 0, \"attempts\": 0, \"answered\": 0, "
            "\"failed\": {\"noAnswer\": 0, \"incomplete\": 0, \"lateOrForeign\": 0, "
            "\"lineNeverQuiet\": 0, \"checksum\": 0, \"malformed\": 0, \"mismatch\": 0, \"returnCode\": {}}, "
            "\"lateAnswers\": 0, \"drops\": 0, \"answerMs\": null}}");
}

}  // namespace
}  // namespace zelvan
