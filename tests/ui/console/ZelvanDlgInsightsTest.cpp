// What the console adds beyond its template: the fast-answer switch, the
// statistics per command, recording to files, the alarm history under the
// lamps and the trend window; all after the template's controls in
// keyboard order, none changing a template control's start state.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "support/SimProcess.h"
#include "support/ConsoleHarness.h"
#include "support/SubWindowHarness.h"
#include "console/ConsoleCore.h"
#include "ui/windows/AlarmCheckDlg.h"
#include "ui/windows/AlarmHistoryList.h"
#include "ui/console/ConsoleInsights.h"
#include "ui/windows/StatsDetailDlg.h"
#include "ui/trend/TrendDlg.h"

using harness::ConsoleHarness;
using zelvan::e2e::SimProcess;

namespace {

// This is a row for setCurrentIndex, not the command code, so reordering the command box would
// make the alarm test send something else.
constexpr int kUnitState = 10;  // 0x82 in the command list

// The file is opened without the Text flag, so CRLF pairs reach the split unchanged on every
// platform, and a file written with bare LF would come back as a single line. The final CRLF adds
// no empty row. A file that can't be opened gives an empty list, which the callers' size checks
// turn into a failure before any row is indexed.
QStringList Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

// Each slot builds its own console, so no counts, windows or settings pass from one test to the
// next. Where a simulator is used it is declared before the console, so the console is destroyed
// first and never outlives the port it has open.
class ZelvanDlgInsightsTest : public QObject {
  Q_OBJECT

 private slots:
  void NewControlsStartIdleAndComeAfterTheTemplateInKeyboardOrder();
  void FastAnswerBoxSwitchesTheCoreAtAnyTime();
  void StatisticsWindowIsOneAtATimeAndClearsWithTheTotals();
  void RecordingWritesARowPerAttemptUntilStopped();
  void AlarmWindowListsTheAlarmsActiveAtTheFirstUnitStateAnswer();
  void TrendButtonOpensOneWindow();
  void PollingInFastModeFillsTheTrendsBeforeTheirWindowOpens();
  void EveryOpeningOfThePortStartsANewTrendStretch();
};

void ZelvanDlgInsightsTest::NewControlsStartIdleAndComeAfterTheTemplateInKeyboardOrder() {
  ConsoleHarness console;
  console.show();
  // The Tab presses below go to QApplication::focusWidget(), which is null until a window of the
  // application is active.
  QVERIFY(QTest::qWaitForWindowActive(&console));
  const struct { int id; const char* text; } controls[] = {
      {ZelvanDlg::kTrendButton, "趋势曲线"},
      {ZelvanDlg::kPlanButton, "测试计划"},
      {ZelvanDlg::kStatsDetail, "统计详情"},
      {ZelvanDlg::kRecordButton, "开始记录"},
  };
  // The enabled state matters for the Tab walk as well: keyboard focus skips a disabled control,
  // which would shift every name after it.
  for (const auto& c : controls) {
    QCOMPARE(console.Button(c.id)->text(), QString::fromUtf8(c.text));
    QVERIFY(console.Button(c.id)->isEnabled());
  }
  auto* fast = console.Get<QCheckBox>(ZelvanDlg::kFastMode);
  QCOMPARE(fast->text(), QStringLiteral("快速应答"));
  QVERIFY(!fast->isChecked());
  auto* reconnect = console.Get<QCheckBox>(ZelvanDlg::kReconnect);
  QCOMPARE(reconnect->text(), QStringLiteral("断线重连"));
  QVERIFY(!reconnect->isChecked());
  QVERIFY(reconnect->isEnabled());
  auto* listen = console.Get<QCheckBox>(ZelvanDlg::kListen);
  QCOMPARE(listen->text(), QStringLiteral("监听"));
  QVERIFY(!listen->isChecked());
  QVERIFY(listen->isEnabled());
  QVERIFY(console.Get<QLabel>(ZelvanDlg::kRecordState)->text().isEmpty());

  // Tab from the template's last control reaches the new ones, in order.
  console.Control(ZelvanDlg::kSaveFail)->setFocus();
  QStringList after;
  // Seven steps for the four buttons and three check boxes tested above. The focus widget is read
  // again for each key because the previous Tab moved it. Object names are the control ids in
  // decimal, and the expected order is deliberately not the numeric one: 2008 follows 2001, and
  // 2002 comes after 2004.
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    after << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(after, (QStringList{"2001", "2008", "2003", "2004", "2002", "2007", "2009"}));
}

void ZelvanDlgInsightsTest::FastAnswerBoxSwitchesTheCoreAtAnyTime() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  auto* fast = console.Get<QCheckBox>(ZelvanDlg::kFastMode);
  // The first click comes before a port is open, so the core must take the mode without a line;
  // the two clicks further down switch it while the poll thread is running.
  fast->click();
  QVERIFY(console.Console().FastModeOn());
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  fast->click();  // while polling
  QVERIFY(!console.Console().FastModeOn());
  fast->click();
  QVERIFY(console.Console().FastModeOn());
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QCOMPARE(console.EditText(ZelvanDlg::kStatusEdit), QStringLiteral("OK"));
  // The totals are compared only once polling has settled, since a request still waiting for its
  // answer is neither answered nor failed and would upset the sum.
  console.StopPollingAndSettle();
  const zelvan::CommStats s = console.Console().StatsSnapshot();
  QCOMPARE(s.sentCount, s.answeredCount + s.failureCount);
}

void ZelvanDlgInsightsTest::StatisticsWindowIsOneAtATimeAndClearsWithTheTotals() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kSendButton));  // 0x42
  QVERIFY(console.Click(ZelvanDlg::kStatsDetail));
  // A QPointer, because closing the window at the end destroys it; the pointer then reads null
  // where a raw one would dangle.
  QPointer<StatsDetailDlg> window = console.Insights().StatsWindow();
  QVERIFY(window && window->isVisible());
  QVERIFY(console.Click(ZelvanDlg::kStatsDetail));
  QCOMPARE(console.Insights().StatsWindow(), window.data());
  // Comparing pointers alone would miss a second window created and left behind, so the console's
  // children are counted too.
  QCOMPARE(console.findChildren<StatsDetailDlg*>().size(), 1);
  const auto before = console.Insights().Stats().Snapshot();
  // The single attempt is the send made before the window opened; opening the window twice must
  // not add to it.
  QCOMPARE(before.total.attempts, 1u);

  // One press has to reset both sets of numbers: the per-command statistics and the template's own
  // sent counter.
  QVERIFY(console.Click(ZelvanDlg::kClearStats));
  QCOMPARE(console.Insights().Stats().Snapshot().total.attempts, 0u);
  QCOMPARE(console.EditText(ZelvanDlg::kSentCount), QStringLiteral("0"));
  window->close();
  // Null means destroyed and not merely hidden. The wait runs because the deletion may come from
  // the event loop after close() has returned.
  QVERIFY(console.WaitFor([&] { return window.isNull(); }, 2000));
}

void ZelvanDlgInsightsTest::RecordingWritesARowPerAttemptUntilStopped() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  QTemporaryDir dir;
  ConsoleHarness console;
  console.show();
  // Set before recording starts, so that the files land in the temporary folder, which is removed
  // with the test.
  console.SetRecordFolder(dir.path());
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kRecordButton));
  QCOMPARE(console.Button(ZelvanDlg::kRecordButton)->text(), QStringLiteral("停止记录"));
  QVERIFY(!console.Get<QLabel>(ZelvanDlg::kRecordState)->text().isEmpty());
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  // The same button starts and stops, its text telling which comes next. Both files are read only
  // after this second press.
  QVERIFY(console.Click(ZelvanDlg::kRecordButton));
  QCOMPARE(console.Button(ZelvanDlg::kRecordButton)->text(), QStringLiteral("开始记录"));
  QVERIFY(console.Get<QLabel>(ZelvanDlg::kRecordState)->text().isEmpty());

  // Without NoDotAndDotDot the entries "." and ".." would be counted and one recording would give
  // 3. The folder's name is taken from the listing, so the test doesn't depend on how it is made
  // up.
  const QStringList folders = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCOMPARE(folders.size(), 1);
  const QString folder = dir.path() + QLatin1Char('/') + folders.first();
  const QStringList frames = Lines(folder + QStringLiteral("/frames.csv"));
  QCOMPARE(frames.size(), 3);  // the header and one row per attempt
  // Row 0 is the header, so this is the first send. Indexing is in range because a failed size
  // check above has already left the function.
  QVERIFY(frames[1].contains(QStringLiteral("7E323130313630343230303030464442300D")));
  QCOMPARE(Lines(folder + QStringLiteral("/values.csv")).size(), 3);
  // Stopped: a later send adds nothing.
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QCOMPARE(Lines(folder + QStringLiteral("/frames.csv")).size(), 3);
}

void ZelvanDlgInsightsTest::AlarmWindowListsTheAlarmsActiveAtTheFirstUnitStateAnswer() {
  SimProcess sim({"--steady", "--alarms", "01,00,80"});  // high pressure, energy card fault
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  // The unit state has to be asked for before the alarm window is opened, as its answer is what
  // brings the alarms into the history.
  console.Get<QComboBox>(ZelvanDlg::kCommandBox)->setCurrentIndex(kUnitState);
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QVERIFY(console.Click(ZelvanDlg::kAlarmQuery));
  AlarmCheckDlg* window = console.AlarmWindow();
  QVERIFY(window != nullptr);
  auto* list = window->findChild<AlarmHistoryList*>();
  QVERIFY(list != nullptr);
  // Refilled by hand, so the rows checked don't depend on when the list last refreshed itself.
  list->Refresh();
  QTableWidget* table = list->Table();
  QCOMPARE(table->rowCount(), 2);
  QStringList labels;
  for (int row = 0; row < table->rowCount(); ++row) {
    labels << table->item(row, 1)->text() + QLatin1Char('/') + table->item(row, 2)->text();
  }
  // Row order isn't under test, so the labels are sorted. QString compares by code unit, not by
  // dictionary: 节 (U+8282) comes before 高 (U+9AD8), which gives the expected list its order.
  labels.sort();
  QCOMPARE(labels, (QStringList{QStringLiteral("节能卡故障/报警"), QStringLiteral("高压/报警")}));
  harness::SaveScreenshot(*window, "alarm-history.png");
}

void ZelvanDlgInsightsTest::TrendButtonOpensOneWindow() {
  ConsoleHarness console;
  console.show();
  // No port is opened here: the trend window must open without a line, and a second press must
  // reuse it.
  QVERIFY(console.Click(ZelvanDlg::kTrendButton));
  QVERIFY(console.Click(ZelvanDlg::kTrendButton));
  QCOMPARE(console.findChildren<TrendDlg*>().size(), 1);
  QVERIFY(console.Insights().TrendWindow()->isVisible());
}

// With $ZELVAN_SCREENSHOT_DIR set it polls for $ZELVAN_SCREENSHOT_SECONDS
// (default 3) and leaves trends.png and stats.png there.
void ZelvanDlgInsightsTest::PollingInFastModeFillsTheTrendsBeforeTheirWindowOpens() {
  SimProcess sim({"--drift"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  console.Get<QCheckBox>(ZelvanDlg::kFastMode)->click();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  // Polled until the trends hold a point; for the pictures, the seconds asked.
  const bool pictures = !qEnvironmentVariableIsEmpty("ZELVAN_SCREENSHOT_DIR");
  // An unset or non-numeric variable reads as 0, and the next line then takes 3 seconds; a value
  // of 5 waits 5000 ms.
  const int seconds = qEnvironmentVariableIntValue("ZELVAN_SCREENSHOT_SECONDS");
  if (pictures) QTest::qWait(1000 * (seconds > 0 ? seconds : 3));
  QVERIFY(console.WaitFor([&] { return console.Insights().Trends().Holding().rawPoints > 0; }, 20000));
  // The poll button is a toggle, so this second press stops polling.
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  console.StopPollingAndSettle();

  // Checked before the trend button is pressed, which shows that the points are gathered while
  // polling and not by the window.
  QVERIFY(console.Insights().Trends().NewestMs().has_value());
  QVERIFY(console.Insights().Trends().Holding().rawPoints > 0);
  QVERIFY(console.Click(ZelvanDlg::kTrendButton));
  QVERIFY(console.Click(ZelvanDlg::kStatsDetail));
  TrendDlg* trends = console.Insights().TrendWindow();
  StatsDetailDlg* stats = console.Insights().StatsWindow();
  QVERIFY(trends != nullptr && stats != nullptr);
  // A fixed size keeps the pictures comparable between runs.
  trends->resize(920, 540);
  if (pictures) QTest::qWait(700);  // a refresh of each
  harness::SaveScreenshot(*trends, "trends.png");
  harness::SaveScreenshot(*stats, "stats.png");
}

void ZelvanDlgInsightsTest::EveryOpeningOfThePortStartsANewTrendStretch() {
  SimProcess sim({});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  const QString port = QString::fromStdString(sim.PortPath());
  QVERIFY(console.OpenPortOn(port));
  QVERIFY(console.Click(ZelvanDlg::kPortButton));  // closed
  QVERIFY(console.OpenPortOn(port));
  // The range is wide enough to take in any real millisecond timestamp, so no break can fall
  // outside it.
  const zelvan::TrendSnapshot all = console.Insights().Trends().Snapshot(0, INT64_MAX / 2);
  // One break for each opening; the close in between adds none. No command button is pressed, so a
  // break doesn't need a trend point to exist.
  QCOMPARE(all.breaks.size(), size_t{2});
  // Equality is allowed because both openings can fall within the same millisecond.
  QVERIFY(all.breaks[0] <= all.breaks[1]);
}

QTEST_MAIN(ZelvanDlgInsightsTest)
#include "ZelvanDlgInsightsTest.moc"
