// The statistics window in detail: caption, a row per command used and the
// total, the cause columns, live refresh while attempts arrive from another
// thread, and an emptied table after clearing.
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>
#include <thread>

#include "insight/stats/CommandStats.h"
#include "ui/windows/StatsDetailDlg.h"

namespace {

// Builds one attempt as the line would report it. The default of -1 ms stands for no measured
// answer time, and an attempt number above 1 marks a repeat of the same transaction.
zelvan::AttemptRecord Attempt(uint8_t cid2, zelvan::ParseResult result, int32_t ms = -1,
                              int attempt = 1) {
  zelvan::AttemptRecord r;
  r.command = cid2;
  r.attempt = attempt;
  r.result = result;
  r.answerMs = ms;
  if (result != zelvan::ParseResult::kNoFrame) r.answer.assign(18 + 12, '0');  // fits 0x42 and 0x82
  return r;
}

// Finds the column by its heading, so the tests do not depend on column order. A missing column
// and a missing item give different marker texts, which keeps both apart from a cell that is
// present but empty.
QString Cell(const StatsDetailDlg& dlg, int row, const char* head) {
  QTableWidget* t = dlg.Table();
  for (int column = 0; column < t->columnCount(); ++column) {
    if (t->horizontalHeaderItem(column)->text() == QString::fromUtf8(head))
      return t->item(row, column) != nullptr ? t->item(row, column)->text() : QStringLiteral("<none>");
  }
  return QStringLiteral("<no column %1>").arg(QString::fromUtf8(head));
}

}  // namespace

class StatsDetailDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsARowPerCommandUsedAndATotal() {
    zelvan::CommandStats stats;
    stats.OnAttempt(Attempt(0x42, zelvan::ParseResult::kNoFrame));
    // Attempt 2 continues the transaction begun above, so the row shows two attempts but one
    // transaction. The average is 40.0 because the unanswered attempt's -1 is left out; counting
    // it would give 19.5.
    stats.OnAttempt(Attempt(0x42, zelvan::ParseResult::kOk, 40, 2));
    zelvan::AttemptRecord refused = Attempt(0x82, zelvan::ParseResult::kBadReturnCode);
    refused.returnCode = 0x04;
    stats.OnAttempt(refused);
    stats.OnAttempt(refused);
    stats.OnAttempt(Attempt(0x82, zelvan::ParseResult::kOk, 50));
    // Command 0x82 now has four attempts, of which three failed: two refusals with code 04 and one
    // line that never fell quiet. With the two attempts of 0x42 the total is 6, and only the two
    // kOk attempts count as answered.
    stats.OnAttempt(Attempt(0x82, zelvan::ParseResult::kLineNeverQuiet));
    StatsDetailDlg dlg(stats, nullptr);
    // show() is not called here, so this passes only if the constructor shows the window itself.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("通讯统计详情"));
    QCOMPARE(dlg.Table()->rowCount(), 3);
    QCOMPARE(Cell(dlg, 0, "命令"), QStringLiteral("42  获取模拟量数据（定点数）"));
    QCOMPARE(Cell(dlg, 0, "事务"), QStringLiteral("1"));
    QCOMPARE(Cell(dlg, 0, "尝试"), QStringLiteral("2"));
    QCOMPARE(Cell(dlg, 0, "无应答"), QStringLiteral("1"));
    QCOMPARE(Cell(dlg, 0, "平均(ms)"), QStringLiteral("40.0"));
    QCOMPARE(Cell(dlg, 1, "命令"), QStringLiteral("82  获取机组状态"));
    QCOMPARE(Cell(dlg, 1, "失败"), QStringLiteral("3"));
    QCOMPARE(Cell(dlg, 1, "线路不静"), QStringLiteral("1"));
    QCOMPARE(Cell(dlg, 1, "返回码≠0"), QStringLiteral("2 (04×2)"));
    QCOMPARE(Cell(dlg, 2, "命令"), QStringLiteral("合计"));
    QCOMPARE(Cell(dlg, 2, "尝试"), QStringLiteral("6"));
    QCOMPARE(Cell(dlg, 2, "应答"), QStringLiteral("2"));
    QCOMPARE(Cell(dlg, 2, "最短(ms)"), QStringLiteral("40"));
    QCOMPARE(Cell(dlg, 2, "P95(ms)"), QStringLiteral("50"));
    QCOMPARE(Cell(dlg, 2, "最长(ms)"), QStringLiteral("50"));
  }

  void FollowsAttemptsFromTheLineWhileOpen() {
    zelvan::CommandStats stats;
    StatsDetailDlg dlg(stats, nullptr);
    QCOMPARE(dlg.Table()->rowCount(), 1);  // the total alone
    std::thread line([&] {
      for (int i = 0; i < 50; ++i) stats.OnAttempt(Attempt(0x43, zelvan::ParseResult::kOk, 20 + i % 3));
      stats.OnAttempt(Attempt(0x83, zelvan::ParseResult::kBadChecksum));
    });
    // Waiting here blocks the event loop, so all 51 attempts are recorded before this thread
    // handles another event. QTRY_COMPARE then runs the loop until the window has refreshed
    // itself; Refresh is not called.
    line.join();
    QTRY_COMPARE(dlg.Table()->rowCount(), 3);
    QCOMPARE(Cell(dlg, 0, "应答"), QStringLiteral("50"));
    QCOMPARE(Cell(dlg, 1, "校验错"), QStringLiteral("1"));
    QCOMPARE(Cell(dlg, 2, "尝试"), QStringLiteral("51"));
  }

  void ClearedFiguresLeaveAZeroTotal() {
    zelvan::CommandStats stats;
    stats.OnAttempt(Attempt(0x42, zelvan::ParseResult::kOk, 40));
    StatsDetailDlg dlg(stats, nullptr);
    stats.Clear();
    dlg.Refresh();
    QCOMPARE(dlg.Table()->rowCount(), 1);
    QCOMPARE(Cell(dlg, 0, "命令"), QStringLiteral("合计"));
    QCOMPARE(Cell(dlg, 0, "尝试"), QStringLiteral("0"));
    // With no answer times there is no shortest one, so the cell is present but empty rather than
    // 0.
    QCOMPARE(Cell(dlg, 0, "最短(ms)"), QString());
  }
};

QTEST_MAIN(StatsDetailDlgTest)
#include "StatsDetailDlgTest.moc"
