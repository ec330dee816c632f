// The alarm history kept from unit-state answers: newest first, the grey
// lamps left out, a reset, and its bound.
#include "insight/alarms/AlarmHistory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/ActiveAlarms.h"

namespace zelvan {
namespace {

DecodedAnswer UnitState(int64_t ms, std::initializer_list<int> active) {
  DecodedAnswer a;
  a.utcMs = ms;
  a.command = 0x82;
  a.alarms = test::ActiveAlarms(active);
  return a;
}

TEST(AlarmHistory, ListsChangesNewestFirstWithoutTheGreyLamps) {
  AlarmHistory history;
  history.OnDecoded(UnitState(1, {1, 8, 14}));  // 8 and 14 are grey
  DecodedAnswer other = UnitState(2, {});
  other.command = 0x42;  // only unit-state answers carry alarms
  history.OnDecoded(other);
  history.OnDecoded(UnitState(3, {1, 15, 2}));
  history.OnDecoded(UnitState(4, {2}));
  EXPECT_EQ(history.NewestFirst(),
            (std::vector<AlarmChange>{{4, 1, false}, {3, 2, true}, {1, 1, true}}));
}

TEST(AlarmHistory, AfterResetTheNextAnswerListsActiveAlarmsAndTheOldListStays) {
  AlarmHistory history;
  history.OnDecoded(UnitState(1, {1}));
  const uint64_t version = history.Version();
  history.OnDecoded(UnitState(2, {1}));
  EXPECT_EQ(history.Version(), version);  // nothing changed: views need not redraw
  history.Reset();
  history.OnDecoded(UnitState(3, {1, 5}));
  EXPECT_EQ(history.NewestFirst(),
            (std::vector<AlarmChange>{{3, 5, true}, {3, 1, true}, {1, 1, true}}));
  EXPECT_GT(history.Version(), version);
}

TEST(AlarmHistory, KeepsTheLastThousandChanges) {
  AlarmHistory history;
  for (int i = 0; i < 1203; ++i) history.OnDecoded(UnitState(i, i % 2 == 0 ? std::initializer_list<int>{1} : std::initializer_list<int>{}));
  const std::vector<AlarmChange> list = history.NewestFirst();
  ASSERT_EQ(list.size(), AlarmHistory::kCapacity);
  EXPECT_EQ(list.front(), (AlarmChange{1202, 1, true}));
  EXPECT_EQ(list.back(), (AlarmChange{203, 1, false}));
}

}  // namespace
}  // namespace zelvan
