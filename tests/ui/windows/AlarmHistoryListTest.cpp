// The alarm window's list: newest first, the console's stamp, the lamp
// label and 报警/恢复, grey lamps left out, and changes that arrive from
// the line while it is shown.
#include <QTableWidget>
#include <QtTest>
#include <thread>

#include "insight/alarms/AlarmHistory.h"
#include "ui/windows/AlarmHistoryList.h"

namespace {

// The value ends in 123 ms, which the list's stamps drop: they show whole seconds.
constexpr int64_t kT0 = 1341803742123;  // 2012-07-09 03:15:42 UTC, 11:15:42 at the console

// Builds a decoded 0x82 answer without any frame or port. It stands for the unit's whole alarm
// state, so an entry missing from active counts as cleared.
zelvan::DecodedAnswer UnitState(int64_t ms, std::initializer_list<int> active) {
  zelvan::DecodedAnswer a;
  a.utcMs = ms;
  a.command = 0x82;
  for (int entry : active) a.alarms.entry[static_cast<size_t>(entry)] = 1;
  return a;
}

QStringList Row(const AlarmHistoryList& list, int row) {
  QStringList cells;
  for (int column = 0; column < 3; ++column) cells << list.Table()->item(row, column)->text();
  return cells;
}

}  // namespace

class AlarmHistoryListTest : public QObject {
  Q_OBJECT

 private slots:
  void ListsChangesNewestFirstWithStampLabelAndState() {
    zelvan::AlarmHistory history;
    history.OnDecoded(UnitState(kT0, {1, 14}));           // 14 is a grey lamp
    // Entry 1 is missing here and recovers, while entry 20 is new: two changes with one stamp.
    // With the first alarm that makes three rows, as entry 14 adds none either time.
    history.OnDecoded(UnitState(kT0 + 2000, {20}));
    AlarmHistoryList list(history, nullptr);
    QCOMPARE(list.Table()->rowCount(), 3);
    QCOMPARE(Row(list, 0), (QStringList{"2012-07-09 11:15:44", "电源过欠压", "报警"}));
    QCOMPARE(Row(list, 1), (QStringList{"2012-07-09 11:15:44", "高压", "恢复"}));
    QCOMPARE(Row(list, 2), (QStringList{"2012-07-09 11:15:42", "高压", "报警"}));
    QCOMPARE(list.Table()->horizontalHeaderItem(2)->text(), QStringLiteral("状态"));
  }

  void FollowsChangesFromTheLineWhileShown() {
    zelvan::AlarmHistory history;
    AlarmHistoryList list(history, nullptr);
    list.show();
    QCOMPARE(list.Table()->rowCount(), 0);
    std::thread line([&] { history.OnDecoded(UnitState(kT0, {3})); });
    line.join();
    // join only ensures that the history has the change. The table catches up through this
    // thread's event loop, so the check has to retry.
    QTRY_COMPARE(list.Table()->rowCount(), 1);
    QCOMPARE(Row(list, 0), (QStringList{"2012-07-09 11:15:42", "高温", "报警"}));
  }

  void ANewListShowsWhatTheRunKept() {
    zelvan::AlarmHistory history;
    history.OnDecoded(UnitState(kT0, {5}));
    { AlarmHistoryList closed(history, nullptr); }
    // This change comes while no list exists. The reopened list must take both rows from the
    // history, which outlives each list.
    history.OnDecoded(UnitState(kT0 + 1000, {}));
    AlarmHistoryList reopened(history, nullptr);
    QCOMPARE(reopened.Table()->rowCount(), 2);
    QCOMPARE(Row(reopened, 0), (QStringList{"2012-07-09 11:15:43", "高湿", "恢复"}));
  }
};

QTEST_MAIN(AlarmHistoryListTest)
#include "AlarmHistoryListTest.moc"
