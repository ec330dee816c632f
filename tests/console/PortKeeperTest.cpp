/*
 * Checks the phase a PortKeeper gives its port through openings, losses, releases and returns, and
 * the record it tells for each change. Scripted steps are played into the keeper, and what a
 * subscriber collected is compared with the expected changes and phases. A loss takes three calls
 * in order: Notice or Met makes the Loss, Claim says whether it is still to be told, and Lost
 * tells it. The clock is fixed, so the stamps can be compared exactly.
 */
#include "console/PortKeeper.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zelvan {
namespace {

// Every port record, in order.
class PortRecords final : public AttemptSubscriber {
 public:
  void OnAttempt(const AttemptRecord& /*record*/) override {}
  void OnPort(const PortEvent& event) override { events.push_back(event); }
  std::vector<PortEvent> events;
};

// The keeper is built from the clock and the records, so both must be declared before it: members
// are initialised in the order of their declaration.
struct Keeper {
  FixedUtcClock clock{UtcTime{2012, 7, 9, 6, 3, 27}};
  PortRecords records;
  PortKeeper keeper{records, clock};
};

// What happens to the port, as the console tells its keeper.
enum class Step {
  kOpen,        // an open that works
  kOpenFails,
  kClose,       // by hand
  kLoss,        // the port's thread notices, the worker tells
  kLossAgain,   // the same loss met by a transaction after it was told
  kStaleLoss,   // a loss noticed before a reopen, told after it
  kRelease,     // the lost port let go
  kBack,        // the port away opened again
  kGiveUp,      // the tries end (to released)
  kReconnectOn,
  kReconnectOff,
};

// Turns each step into the keeper's calls, in the order the keeper is to see them. No port is
// opened; the names only travel into the records.
void Play(Keeper& k, const std::vector<Step>& steps) {
  PortKeeper& keeper = k.keeper;
  std::vector<PortKeeper::Loss> stale;
  for (Step step : steps) {
    switch (step) {
      case Step::kOpen:
        keeper.Opening("/dev/ttyUSB0", 9600);
        keeper.Opened("/dev/ttyUSB0", 9600);
        break;
      case Step::kOpenFails:
        keeper.Opening("/dev/ttyUSB9", 9600);
        keeper.OpenFailed("/dev/ttyUSB9");
        break;
      case Step::kClose: keeper.Closed("/dev/ttyUSB0"); break;
      case Step::kLoss:
      case Step::kLossAgain: {
        // Both ways of meeting a loss end in the same Claim, so whichever comes first is told and
        // the later one is refused. Lost is then given the reconnect setting of that moment, which
        // decides between the phases kAway and kLost.
        const PortKeeper::Loss loss =
            step == Step::kLoss ? keeper.Notice("/dev/ttyUSB0") : keeper.Met("/dev/ttyUSB0");
        if (keeper.Claim(loss)) keeper.Lost(loss, keeper.Reconnect());
        break;
      }
      case Step::kStaleLoss: {
        // The loss is taken before the second Opened and claimed after it, so it belongs to
        // opening 1 while the port is at opening 2, and Claim must refuse it. Opened is called
        // here without Opening, which is why the expected records show two kOpened in a row.
        const PortKeeper::Loss loss = keeper.Notice("/dev/ttyUSB0");
        keeper.Opened("/dev/ttyUSB0", 9600);
        if (keeper.Claim(loss)) keeper.Lost(loss, keeper.Reconnect());
        break;
      }
      case Step::kRelease: keeper.Released("/dev/ttyUSB0"); break;
      case Step::kBack: keeper.Back("/dev/ttyUSB0"); break;
      case Step::kGiveUp: keeper.GiveUp(PortPhase::kReleased); break;
      case Step::kReconnectOn: keeper.SetReconnect(true); break;
      case Step::kReconnectOff: keeper.SetReconnect(false); break;
    }
  }
}

using Change = std::pair<PortChange, PortPhase>;

// Numbers are not padded and the hour stays in UTC, so 06:03:27 reads "6:3:27".
std::string Clock(const UtcTime& t) { return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second); }

// One row of the table: the steps played into a new keeper, and what it must have told and hold at
// the end. `openings` counts the times the port came open, by hand or by coming back; a failed
// open adds nothing.
struct Case {
  const char* claim;
  std::vector<Step> steps;
  std::vector<Change> records;  // each change with the phase it leads to
  PortPhase phase;
  uint64_t openings;
};

// Short names keep each expected list readable as a row; Opening is written out because O is
// already kOpened.
constexpr auto O = PortChange::kOpened, C = PortChange::kClosed, L = PortChange::kLost,
               R = PortChange::kReleased, B = PortChange::kBack, G = PortChange::kGaveUp,
               Opening = PortChange::kOpening, F = PortChange::kOpenFailed;
// These are phases. The steps of like name are written S::kOpen and so on; Step is a scoped enum,
// so the two do not clash.
constexpr auto kClosed = PortPhase::kClosed, kOpening = PortPhase::kOpening, kOpen = PortPhase::kOpen,
               kLost = PortPhase::kLost, kAway = PortPhase::kAway, kReleased = PortPhase::kReleased;

TEST(PortKeeperTest, EachSequenceOfEventsEndsInItsPhaseWithOneRecordPerChange) {
  using S = Step;
  // Steps that change nothing leave no record, which the lists show by omission: switching
  // reconnecting on or off, a refused loss, and giving up while the port is not away. A release is
  // recorded even when the phase stays kAway.
  const Case cases[] = {
      {"a new keeper is closed and has told nothing", {}, {}, kClosed, 0},
      {"an open goes through opening to open", {S::kOpen}, {{Opening, kOpening}, {O, kOpen}}, kOpen, 1},
      {"a failed open ends closed",
       {S::kOpenFails},
       {{Opening, kOpening}, {F, kClosed}},
       kClosed,
       0},
      {"a close by hand ends closed",
       {S::kOpen, S::kClose},
       {{Opening, kOpening}, {O, kOpen}, {C, kClosed}},
       kClosed,
       1},
      {"a loss without reconnecting is lost, then released when let go",
       {S::kOpen, S::kLoss, S::kRelease},
       {{Opening, kOpening}, {O, kOpen}, {L, kLost}, {R, kReleased}},
       kReleased,
       1},
      {"a loss is told once, whoever meets it",
       {S::kOpen, S::kLoss, S::kLossAgain, S::kLoss},
       {{Opening, kOpening}, {O, kOpen}, {L, kLost}},
       kLost,
       1},
      {"a loss of an opening before the last is not told",
       {S::kOpen, S::kStaleLoss},
       {{Opening, kOpening}, {O, kOpen}, {O, kOpen}},
       kOpen,
       2},
      {"reconnecting, a loss is away, stays away when let go, and is open when back",
       {S::kReconnectOn, S::kOpen, S::kLoss, S::kRelease, S::kBack},
       {{Opening, kOpening}, {O, kOpen}, {L, kAway}, {R, kAway}, {B, kOpen}},
       kOpen,
       2},
      {"back, a second loss is told again",
       {S::kReconnectOn, S::kOpen, S::kLoss, S::kRelease, S::kBack, S::kLoss},
       {{Opening, kOpening}, {O, kOpen}, {L, kAway}, {R, kAway}, {B, kOpen}, {L, kAway}},
       kAway,
       2},
      {"the tries given up end released",
       {S::kReconnectOn, S::kOpen, S::kLoss, S::kRelease, S::kReconnectOff, S::kGiveUp},
       {{Opening, kOpening}, {O, kOpen}, {L, kAway}, {R, kAway}, {G, kReleased}},
       kReleased,
       1},
      {"giving up a port that is not away tells nothing",
       {S::kOpen, S::kGiveUp, S::kLoss, S::kGiveUp},
       {{Opening, kOpening}, {O, kOpen}, {L, kLost}},
       kLost,
       1},
      {"a released port opens again by hand",
       {S::kOpen, S::kLoss, S::kRelease, S::kOpen},
       {{Opening, kOpening}, {O, kOpen}, {L, kLost}, {R, kReleased}, {Opening, kOpening}, {O, kOpen}},
       kOpen,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claim);
    // A new keeper for each row, so that no phase, opening count or reconnect setting carries
    // over.
    Keeper k;
    Play(k, c.steps);
    std::vector<Change> told;
    for (const PortEvent& event : k.records.events) told.emplace_back(event.change, event.phase);
    EXPECT_EQ(told, c.records);
    EXPECT_EQ(k.keeper.State().phase, c.phase);
    EXPECT_EQ(k.keeper.State().openings, c.openings);
    // Away() must hold in kAway and in no other phase, so it is compared in both directions.
    EXPECT_EQ(k.keeper.Away(), c.phase == kAway);
  }
}

// The released record says when the line went, not when it was let go;
// each record names the port and is stamped by the console's clock.
TEST(PortKeeperTest, TheReleasedRecordCarriesTheMomentTheLineWent) {
  Keeper k;
  k.keeper.Opened("/dev/ttyUSB0", 19200);
  const PortKeeper::Loss loss = k.keeper.Notice("/dev/ttyUSB0");  // at 06:03:27
  // The clock moves on between the noticing and the telling. A stamp taken in Lost or Released
  // would read 6:4:1, so 6:3:27 can only have come from the Loss.
  k.clock.Set(UtcTime{2012, 7, 9, 6, 4, 1});
  ASSERT_TRUE(k.keeper.Claim(loss));
  k.keeper.Lost(loss, false);
  k.keeper.Released("/dev/ttyUSB0");
  // The three are opened, lost and released, so indexes 1 and 2 below are the loss and the
  // release.
  ASSERT_EQ(k.records.events.size(), 3u);
  EXPECT_EQ(Clock(k.records.events[1].at), "6:3:27");
  EXPECT_EQ(Clock(k.records.events[2].at), "6:3:27");
  EXPECT_EQ(k.records.events[2].portName, "/dev/ttyUSB0");
  EXPECT_EQ(k.keeper.State().rate, 19200);

  // The new opening must also drop the moment kept from the earlier loss, or this release would
  // still be stamped 6:3:27.
  k.keeper.Opened("/dev/ttyUSB0", 9600);  // a release with no loss noticed: now
  k.keeper.Released("/dev/ttyUSB0");
  EXPECT_EQ(Clock(k.records.events.back().at), "6:4:1");
}

}  // namespace
}  // namespace zelvan
