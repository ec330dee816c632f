// The alarm changes between two unit-state answers' flags.
#include "protocol/AlarmChangeTracker.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "support/ActiveAlarms.h"

namespace zelvan {
namespace {

TEST(AlarmChangeTracker, FirstFlagsRaiseWhatIsActiveThenOnlyChangesFollow) {
  AlarmChangeTracker tracker;
  std::vector<AlarmChange> changes;
  tracker.Update(1, test::ActiveAlarms({}), changes);
  EXPECT_TRUE(changes.empty());
  tracker.Update(2, test::ActiveAlarms({3, 8}), changes);
  tracker.Update(3, test::ActiveAlarms({3, 8}), changes);
  tracker.Update(4, test::ActiveAlarms({8, 24}), changes);
  // Each entry holds the first argument of Update, the alarm and whether it was raised. The third
  // update repeats the flags and adds nothing; in the fourth, alarm 8 stays active and is not
  // listed.
  EXPECT_EQ(changes, (std::vector<AlarmChange>{{2, 3, true}, {2, 8, true}, {4, 3, false}, {4, 24, true}}));
  changes.clear();
  // Reset forgets the flags, so alarms that were already active are raised again.
  tracker.Reset();
  tracker.Update(5, test::ActiveAlarms({8, 24}), changes);
  EXPECT_EQ(changes, (std::vector<AlarmChange>{{5, 8, true}, {5, 24, true}}));
}

}  // namespace
}  // namespace zelvan
