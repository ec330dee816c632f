// The real-time data window: start values, each answer's texts, closing,
// and refreshes from the poll thread racing a close.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include "support/SimProcess.h"
#include "support/ConsoleHarness.h"
#include "support/SubWindowHarness.h"
#include "ui/windows/AlarmCheckDlg.h"
#include "ui/windows/DataMonitDlg.h"
#include "ui/console/ZelvanDlg.h"

using harness::AnswerFrame;
using Bytes = std::vector<uint8_t>;
// Lets QTest carry a Bytes value in a data column, as the clock test does. The macro has to stand
// outside any namespace or class.
Q_DECLARE_METATYPE(Bytes)

class DataMonitDlgTest : public QObject {
  Q_OBJECT

 private:
  // Reads the box without a null check, so the id must belong to a box of the window.
  static QString BoxText(DataMonitDlg& dlg, int id) { return dlg.Box(id)->text(); }

 private slots:
  // Checks the helper that the other tests build their answers with. In 400C the low twelve bits,
  // 0x00C, count 12 hex characters for six bytes; the 4 brings the digit sum 0 + 0 + 12 to 16. The
  // characters between ~ and the checksum add up to 0x0529, and 0x10000 - 0x0529 = 0xFAD7.
  void HarnessAnswerFrameMatchesKnownFrame() {
    QCOMPARE(AnswerFrame({0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD}),
             std::string("~21016000400C00FD0226FFDDFAD7\r"));
  }

  void FreshConsoleShowsStartValues_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    const std::pair<int, const char*> rows[] = {
        {1019, "24.0"}, {1020, "20.0"}, {1021, "24.0"}, {1023, "24.0"}, {1031, "24.0"},
        {1022, "0.0"},  {1025, "0"},    {1030, "20.0"}, {1032, "20.0"}, {1024, "0.0"},
        {1026, "关机"}, {1027, "单机"}, {1028, "关闭"}, {1029, "关闭"}, {1033, "关闭"},
        {1034, "关机"}, {1035, "关闭"}, {1036, "关闭"}, {1040, "关机"}, {1037, "关闭"},
        {1038, "关闭"}, {1039, "关闭"}, {1041, "2012年1月1日0时0分0秒"}};
    // The row is named after the control id, so a failure tells at once which box is wrong.
    for (const auto& [id, text] : rows) QTest::addRow("%d", id) << id << QString::fromUtf8(text);
  }
  void FreshConsoleShowsStartValues() {
    QFETCH(int, id);
    QFETCH(QString, text);
    harness::SubWindowHarness h;
    DataMonitDlg dlg(h.Console(), nullptr);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("实时数据"));
    QVERIFY(dlg.Box(id)->isReadOnly());
    QCOMPARE(BoxText(dlg, id), text);
  }

  void EveryBoxHasItsLabelAsBuddy() {
    harness::SubWindowHarness h;
    DataMonitDlg dlg(h.Console(), nullptr);
    int buddies = 0;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
      // Labels without a line edit as buddy are passed over: qobject_cast gives null for a null
      // pointer or another type.
      if (auto* box = qobject_cast<QLineEdit*>(label->buddy())) {
        QVERIFY(label->text().endsWith(QStringLiteral("：")));
        // Object names hold the control id as a decimal number. Looking the id up again must lead
        // back to the same box.
        QCOMPARE(dlg.Box(box->objectName().toInt()), box);
        ++buddies;
      }
    }
    // The same number of boxes as there are start-value rows above; a box without a buddy label
    // would lower it.
    QCOMPARE(buddies, 23);
  }

  void AnalogAnswerShowsTenthsWithOneDecimal() {
    harness::SubWindowHarness h;
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    // Values are signed 16-bit tenths, high byte first: 0x00FD = 253 gives 25.3, 0x0226 = 550
    // gives 55.0, and 0xFFDD = 65501 - 65536 = -35 gives -3.5.
    QCOMPARE(h.Exchange(0x42, AnswerFrame({0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD})), 0);
    QCOMPARE(h.DataRefreshes(), 1);
    QCOMPARE(BoxText(*h.dataWindow, 1019), QStringLiteral("25.3"));
    QCOMPARE(BoxText(*h.dataWindow, 1020), QStringLiteral("55.0"));
    QCOMPARE(BoxText(*h.dataWindow, 1021), QStringLiteral("-3.5"));
    delete h.dataWindow;
  }

  // 0x47: six tenths values, then the custom parameter count (one byte).
  void ParameterAnswerShowsTenthsAndAWholeCount_data() {
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("tenths");
    QTest::addColumn<QString>("countText");
    // -52 goes out as 0xFFCC, so the sign has to survive both the split into bytes and the
    // decoding.
    QTest::newRow("negative") << -52 << 3 << "-5.2" << "3";
    // The upper limits of both kinds of field: a signed 16-bit value of tenths and an unsigned
    // one-byte count.
    QTest::newRow("largest") << 32767 << 255 << "3276.7" << "255";
    QTest::newRow("zero") << 0 << 0 << "0.0" << "0";
    // The float nearest to 22.9 lies slightly below it, so cutting off digits instead of rounding
    // would show 22.8.
    QTest::newRow("nearest float below") << 229 << 1 << "22.9" << "1";
  }
  void ParameterAnswerShowsTenthsAndAWholeCount() {
    QFETCH(int, raw);
    QFETCH(int, count);
    QFETCH(QString, tenths);
    QFETCH(QString, countText);
    harness::SubWindowHarness h;
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    Bytes info;
    // All six fields get the same value, high byte first. With the count byte the info is 13 bytes
    // long.
    for (int i = 0; i < 6; ++i) {
      info.push_back(static_cast<uint8_t>((raw >> 8) & 0xFF));
      info.push_back(static_cast<uint8_t>(raw & 0xFF));
    }
    info.push_back(static_cast<uint8_t>(count));
    QCOMPARE(h.Exchange(0x47, AnswerFrame(info)), 0);
    for (int id : {1023, 1030, 1031, 1022, 1032, 1024}) QCOMPARE(BoxText(*h.dataWindow, id), tenths);
    QCOMPARE(BoxText(*h.dataWindow, 1025), countText);
    delete h.dataWindow;
  }

  // One window through a run of answers: unnamed codes keep the last text.
  void StatusRoleAndLockTextsFollowTheAnswers() {
    harness::SubWindowHarness h;
    QCOMPARE(h.Exchange(0x83, AnswerFrame({0x05, 0x00})), 0);  // before the window opens
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    DataMonitDlg& dlg = *h.dataWindow;
    // A new window has no earlier text to keep, so an unnamed status leaves the box empty. The
    // same code 5 in the second step below keeps 运行 instead.
    QCOMPARE(BoxText(dlg, 1026), QString());  // status 5 has no name
    QCOMPARE(BoxText(dlg, 1034), QStringLiteral("开机"));

    struct Step {
      uint8_t cid2;
      Bytes info;
      const char* status;
      const char* role;
      const char* power;
      const char* locks[3];  // 1028, 1029, 1033
    };
    // The order of the rows matters, since texts carry over from one to the next. The first 0x83
    // byte fits a status in its low three bits and a role in the next two: 0x0A is 2 and 1 (待机,
    // 备机), 0x13 is 3 and 2 (锁定, 主机). 0x18 has role 3, which is unnamed, so 主机 stays. The second
    // byte holds the locks, lowest bit first: 0x05 opens 1028 and 1033, 0x02 opens 1029. In the
    // last row, value 2 gives status 关机 while the power boxes still say 开机, so those texts follow
    // different tests.
    const Step steps[] = {
        {0x83, {0x01, 0x05}, "运行", "单机", "开机", {"开启", "关闭", "开启"}},
        {0x83, {0x05, 0x02}, "运行", "单机", "开机", {"关闭", "开启", "关闭"}},
        {0x83, {0x0A, 0x00}, "待机", "备机", "开机", {"关闭", "关闭", "关闭"}},
        {0x83, {0x13, 0x00}, "锁定", "主机", "开机", {"关闭", "关闭", "关闭"}},
        {0x83, {0x18, 0x00}, "关机", "主机", "关机", {"关闭", "关闭", "关闭"}},
        {0x43, {0x01}, "运行", "主机", "开机", {"关闭", "关闭", "关闭"}},
        {0x43, {0x02}, "关机", "主机", "开机", {"关闭", "关闭", "关闭"}},
    };
    for (const Step& step : steps) {
      QCOMPARE(h.Exchange(step.cid2, AnswerFrame(step.info)), 0);
      QCOMPARE(BoxText(dlg, 1026), QString::fromUtf8(step.status));
      QCOMPARE(BoxText(dlg, 1027), QString::fromUtf8(step.role));
      QCOMPARE(BoxText(dlg, 1034), QString::fromUtf8(step.power));
      // Boxes 1034 and 1040 show the same power state and must change together.
      QCOMPARE(BoxText(dlg, 1040), QString::fromUtf8(step.power));
      QCOMPARE(BoxText(dlg, 1028), QString::fromUtf8(step.locks[0]));
      QCOMPARE(BoxText(dlg, 1029), QString::fromUtf8(step.locks[1]));
      QCOMPARE(BoxText(dlg, 1033), QString::fromUtf8(step.locks[2]));
    }
    delete h.dataWindow;
  }

  void UnitStateAnswerShowsRunningStates() {
    harness::SubWindowHarness h;
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    // 0x23 has bits 0, 1 and 5 set. Read lowest bit first, that matches power on, 1035 and 1039
    // 开启, and 1036 to 1038 关闭.
    QCOMPARE(h.Exchange(0x82, AnswerFrame({0x00, 0x23, 0x00, 0x81, 0x00, 0x80})), 0);
    const std::pair<int, const char*> expected[] = {
        {1034, "开机"}, {1040, "开机"}, {1035, "开启"}, {1036, "关闭"},
        {1037, "关闭"}, {1038, "关闭"}, {1039, "开启"}, {1026, "运行"}};
    for (const auto& [id, text] : expected) QCOMPARE(BoxText(*h.dataWindow, id), QString::fromUtf8(text));
    delete h.dataWindow;
  }

  void ClockShowsUnitCharactersWithoutLeadingZeros_data() {
    QTest::addColumn<Bytes>("info");
    QTest::addColumn<QString>("text");
    // The year takes two bytes, high byte first: 0x07DB = 2011. The other fields take one byte
    // each, so 0x0C is month 12.
    QTest::newRow("example") << Bytes{0x07, 0xDB, 0x0C, 0x07, 0x09, 0x05, 0x03}
                             << QStringLiteral("2011年12月7日9时5分3秒");
    QTest::newRow("single digits") << Bytes{0x07, 0xDB, 0x01, 0x02, 0x03, 0x04, 0x05}
                                   << QStringLiteral("2011年1月2日3时4分5秒");
    // The numbers are shown as they came, with no check that they form a date: 0xFFFF reads as
    // year 65535 and 0xFF as 255.
    QTest::newRow("all bits set") << Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}
                                  << QStringLiteral("65535年255月255日255时255分255秒");
  }
  void ClockShowsUnitCharactersWithoutLeadingZeros() {
    QFETCH(Bytes, info);
    QFETCH(QString, text);
    harness::SubWindowHarness h;
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    QCOMPARE(h.Exchange(0x4D, AnswerFrame(info)), 0);
    QCOMPARE(BoxText(*h.dataWindow, 1041), text);
    delete h.dataWindow;
  }

  void ValuesFitTheirBoxes() {
    harness::SubWindowHarness h;
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    QCOMPARE(h.Exchange(0x42, AnswerFrame({0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD})), 0);
    QCOMPARE(h.Exchange(0x82, AnswerFrame({0x00, 0x23, 0x00, 0x81, 0x00, 0x80})), 0);
    QCOMPARE(h.Exchange(0x4D, AnswerFrame({0x07, 0xDB, 0x0C, 0x07, 0x09, 0x05, 0x03})), 0);
    // The boxes have their real widths only after the layout has run, so wait for the window
    // before measuring.
    QVERIFY(QTest::qWaitForWindowExposed(h.dataWindow));
    harness::SaveScreenshot(*h.dataWindow, "datamonit.png");
    for (QLineEdit* box : h.dataWindow->findChildren<QLineEdit*>()) {
      // The text must fit the box's inner width with four pixels to spare.
      const int room = box->contentsRect().width() - 4;
      QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= room, qPrintable(box->objectName()));
    }
    delete h.dataWindow;
  }

  // Maximised, the boxes keep the width the window's own size gives them.
  void AWiderWindowLeavesTheBoxesTheirWidth() {
    harness::SubWindowHarness h;
    DataMonitDlg dlg(h.Console(), nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QHash<QString, int> widths;
    for (QLineEdit* box : dlg.findChildren<QLineEdit*>()) widths.insert(box->objectName(), box->width());
    QWidget* group = dlg.Box(1041)->parentWidget();
    const int groupWidth = group->width();
    dlg.resize(dlg.width() * 2, dlg.height());
    // The wider group is the sign that the new layout is in place. Without this wait the old
    // widths could be compared with themselves.
    QTRY_VERIFY(group->width() > groupWidth);  // laid out anew
    for (QLineEdit* box : dlg.findChildren<QLineEdit*>())
      QVERIFY2(box->width() == widths.value(box->objectName()), qPrintable(box->objectName()));
  }

  void CloseBoxAndEscapeReleaseTheWindow_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("escape") << true;
  }
  void CloseBoxAndEscapeReleaseTheWindow() {
    QFETCH(bool, escape);
    harness::SubWindowHarness h;
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    QPointer<DataMonitDlg> window = h.dataWindow;
    if (escape)
      QTest::keyClick(window, Qt::Key_Escape);
    else
      window->close();
    // Both ways out must destroy the window, not just hide it. QTRY keeps the event loop turning
    // until the pointer is null.
    QTRY_VERIFY(window.isNull());
    // A later answer finds no window to refresh.
    QCOMPARE(h.Exchange(0x42, AnswerFrame({0, 1, 0, 2, 0, 3})), 0);
    QCOMPARE(h.DataRefreshes(), 0);
  }

  void SimulatedUnitValuesReachTheWindow() {
    zelvan::e2e::SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    harness::SubWindowHarness h;
    QVERIFY(h.OpenPort(sim.PortPath()));
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    // Each read is waited for before the next is sent, so all three answers are in before Settle
    // and the checks.
    for (uint8_t cid2 : {0x42, 0x47, 0x83}) QVERIFY(h.Console().Submit(zelvan::Command::Read(cid2)).Wait().Answered());
    h.Settle();
    const std::pair<int, const char*> expected[] = {
        {1019, "25.3"}, {1020, "55.0"}, {1021, "-3.5"}, {1023, "28.0"}, {1030, "70.0"}, {1031, "24.0"},
        {1022, "1.0"},  {1032, "50.0"}, {1024, "3.0"},  {1025, "2"},    {1026, "运行"}, {1027, "主机"}};
    for (const auto& [id, text] : expected) QCOMPARE(BoxText(*h.dataWindow, id), QString::fromUtf8(text));
    delete h.dataWindow;
  }

  // Buttons 1000 and 1001 of the console: a second press brings the open
  // window forward; after a close the next press makes a fresh one; the
  // console's end takes the open windows with it.
  void ConsoleKeepsAtMostOneOfEachWindow() {
    zelvan::e2e::SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    // Declared outside the console's block so that they can still be asked, after its end, whether
    // the windows died with it.
    QPointer<DataMonitDlg> data;
    QPointer<AlarmCheckDlg> alarms;
    {
      ZelvanDlg console;
      console.SetPortName(QString::fromStdString(sim.PortPath()));
      console.show();
      QTest::mouseClick(harness::ControlOf(console, ZelvanDlg::kPortButton), Qt::LeftButton);
      // A click on a disabled button does nothing, so wait until the open port has enabled the
      // queries.
      QTRY_VERIFY(harness::ControlOf(console, ZelvanDlg::kStatusQuery)->isEnabled());
      for (int id : {ZelvanDlg::kStatusQuery, ZelvanDlg::kAlarmQuery})
        for (int press = 0; press < 2; ++press) QTest::mouseClick(harness::ControlOf(console, id), Qt::LeftButton);
      // Two presses were made on each button. The windows are children of the console, so a second
      // copy would be counted here.
      QCOMPARE(console.findChildren<DataMonitDlg*>().size(), 1);
      QCOMPARE(console.findChildren<AlarmCheckDlg*>().size(), 1);
      data = console.DataWindow();
      QVERIFY(data && data->isVisible());

      data->close();
      QTRY_VERIFY(data.isNull());
      QCOMPARE(console.DataWindow(), nullptr);
      // Read while no data window is open: the fresh window below must take 25.3 from the
      // console's state.
      QVERIFY(console.Console().Submit(zelvan::Command::Read(0x42)).Wait().Answered());
      QTest::mouseClick(harness::ControlOf(console, ZelvanDlg::kStatusQuery), Qt::LeftButton);
      data = console.DataWindow();
      QVERIFY(data);
      QCOMPARE(BoxText(*data, 1019), QStringLiteral("25.3"));
      alarms = console.AlarmWindow();
      QVERIFY(alarms);
    }
    // Nothing closed these two; they are gone because the console, their parent, was destroyed at
    // the end of the block.
    QVERIFY(data.isNull());
    QVERIFY(alarms.isNull());
  }

  // The poll thread keeps deciding answers and asking for refreshes while
  // the user closes both windows; nothing may reach a window being torn
  // down, and polling goes on undisturbed.
  void WindowsClosedDuringPollingAreLeftAlone() {
    harness::SubWindowHarness h;
    h.dataWindow = new DataMonitDlg(h.Console(), nullptr);
    h.alarmWindow = new AlarmCheckDlg(h.Console(), nullptr);
    QPointer<DataMonitDlg> data = h.dataWindow;
    QPointer<AlarmCheckDlg> alarms = h.alarmWindow;
    // One info serves every command polled. Its 13 bytes are as many as the parameter answer 0x47
    // needs: six two-byte values and a count.
    h.AnswerEveryRequest(AnswerFrame({0x00, 0xFD, 0x02, 0x81, 0x60, 0x80, 0x07, 0xDB, 0x0C, 0x07, 0x09, 0x05, 0x03}));
    h.Console().StartPolling();
    // Both windows must have been refreshed several times before the close, so that it falls into
    // running polling.
    QTRY_VERIFY_WITH_TIMEOUT(h.DataRefreshes() >= 12 && h.AlarmRefreshes() >= 2, 30000);

    data->close();
    alarms->close();
    QTRY_VERIFY(data.isNull() && alarms.isNull());
    // Counted only once both windows are gone, since a refresh may still arrive up to then. From
    // here on neither number may rise.
    const int dataSeen = h.DataRefreshes(), alarmsSeen = h.AlarmRefreshes();
    const int waits = h.Waits();
    // Twelve more waits show that the poll thread goes on without the windows, and give a stray
    // refresh time to be counted.
    QTRY_VERIFY_WITH_TIMEOUT(h.Waits() >= waits + 12, 30000);
    // Polling is stopped before the comparison so that the counters are read at rest.
    h.Console().StopPolling();
    QCOMPARE(h.DataRefreshes(), dataSeen);
    QCOMPARE(h.AlarmRefreshes(), alarmsSeen);
  }
};

QTEST_MAIN(DataMonitDlgTest)
#include "DataMonitDlgTest.moc"
