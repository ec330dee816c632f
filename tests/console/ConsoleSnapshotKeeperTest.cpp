// The console's snapshot at its seam: records and log lines in, the parts
// a view reads out, each with the revision it was set at, and the logs'
// tails a view behind them starts from.
#include "console/ConsoleSnapshotKeeper.h"

#include <gtest/gtest.h>

#include <string>

#include "console/RecordKeeper.h"
#include "transaction/RecordStream.h"

namespace zelvan {
namespace {

struct Keeper {
  ConsoleView view;
  FixedUtcClock clock{UtcTime{2012, 7, 9, 6, 3, 27}};
  RecordStream stream;
  RecordKeeper records{stream, clock};
  ConsoleSnapshotKeeper keeper{view, records, clock};
};

const std::string kTx = "Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)\r\n";  // 45, 22 fit below 1024

TEST(ConsoleSnapshot, APartCarriesTheRevisionItWasLastSetAtEvenToTheSameValue) {
  Keeper k;
  const ConsoleSnapshot fresh = k.keeper.Read();
  EXPECT_EQ(fresh.status.revision, 0u);  // never set: a view leaves its box as it is
  EXPECT_EQ(fresh.sent.revision, 0u);

  AttemptRecord silent;
  silent.result = ParseResult::kNoFrame;
  k.keeper.OnSent(SentRequest{});
  k.keeper.OnAttempt(silent);
  const ConsoleSnapshot first = k.keeper.Read();
  k.keeper.OnSent(SentRequest{});
  k.keeper.OnAttempt(silent);
  const ConsoleSnapshot second = k.keeper.Read();
  EXPECT_EQ(second.status.value, "FALSE");
  EXPECT_GT(second.status.revision, first.status.revision);  // "FALSE" again is shown again
  EXPECT_EQ(second.sendEnables, 2u);
  EXPECT_EQ(second.failures.value, 2u);
  EXPECT_EQ(second.rate.value, "100.00");
  EXPECT_GT(second.revision, first.revision);

  k.keeper.OnStatsCleared(0);
  const ConsoleSnapshot cleared = k.keeper.Read();
  for (const auto* part : {&cleared.sent, &cleared.answered, &cleared.failures}) {
    EXPECT_EQ(part->value, 0u);
    EXPECT_GT(part->revision, second.revision);
  }
  EXPECT_EQ(cleared.rate.value, "0.00");
}

TEST(ConsoleSnapshot, AViewBehindTheTailStartsFromTheLastEmptyingTheLogCounted) {
  const struct {
    int lines;
    uint64_t mark;       // where the view stands
    uint64_t firstSeq;   // the first entry it is handed
    size_t handed;
  } cases[] = {
      {5, 0, 0, 5},            // none emptied: all from the start
      {5, 3, 3, 2},            // only what it has not drawn
      {23, 0, 0, 23},          // the 23rd empties, but the view is not behind: it counts for itself
      {1000, 0, 989, 11},      // far behind: from the last emptying (1000 = 43 * 23 + 11)
      {1000, 995, 995, 5},     // a frame behind: from its mark
      {1000, 1000, 1000, 0},   // drawn all
  };
  for (const auto& c : cases) {
    Keeper k;
    for (int i = 0; i < c.lines; ++i) k.keeper.SendLog().AppendLine(kTx);
    const LogTail tail = k.keeper.Read({c.mark, 0, 0}).send;
    EXPECT_EQ(tail.next, static_cast<uint64_t>(c.lines)) << c.lines << " " << c.mark;
    ASSERT_EQ(tail.entries.size(), c.handed) << c.lines << " " << c.mark;
    if (c.handed > 0) EXPECT_EQ(tail.entries.front().seq, c.firstSeq) << c.lines << " " << c.mark;
    EXPECT_LE(tail.entries.size(), ConsoleSnapshotKeeper::kKeptAtMost);
  }
}

}  // namespace
}  // namespace zelvan
