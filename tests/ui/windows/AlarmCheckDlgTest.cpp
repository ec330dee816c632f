// The alarm window: lamp layout and start state, lamps after unit-state
// answers, the three grey lamps, and closing.
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QtTest>

#include "support/SimProcess.h"
#include "support/SubWindowHarness.h"
#include "ui/windows/AlarmCheckDlg.h"

using harness::AnswerFrame;
using Color = LampWidget::Color;

namespace {

// Lamp ids of entries 1..24 and their labels, in reading order.
const std::pair<int, const char*> kGrid[24] = {
    {1099, "高压"},       {1106, "低压"},       {1101, "高温"},       {1113, "低温"},
    {1114, "高湿"},       {1100, "低湿"},       {1102, "电源故障"},   {1107, "短周期"},
    {1104, "自定义1"},    {1115, "自定义2"},    {1116, "主风机维护"}, {1103, "加湿器维护"},
    {1105, "过滤网维护"}, {1110, "通讯故障"},   {1109, "盘管冻结"},   {1117, "加湿器故障"},
    {1118, "传感器板丢失"}, {1108, "排气温度"}, {1111, "电源丢失"},   {1120, "电源过欠压"},
    {1119, "电源缺相"},   {1121, "电源频偏"},   {1122, "地板溢水"},   {1112, "节能卡故障"}};

// Entry numbers start at 1, so these are kGrid[7], kGrid[13] and kGrid[14]. In a Colors string
// their dashes stand at the same zero-based positions.
bool IsGrey(int entry) { return entry == 8 || entry == 14 || entry == 15; }

// The colours of entries 1..24 as a string: R, G or - (grey).
QString Colors(const AlarmCheckDlg& dlg) {
  QString s;
  for (int entry = 1; entry <= 24; ++entry) {
    // No default case: a colour outside these three would add no letter, and the short string
    // would then fail every comparison with 24 characters.
    switch (dlg.Lamp(entry)->GetColor()) {
      case Color::kRed: s += 'R'; break;
      case Color::kGreen: s += 'G'; break;
      case Color::kGrey: s += '-'; break;
    }
  }
  return s;
}

}  // namespace

class AlarmCheckDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void LampsSitInReadingOrderBesideTheirLabels() {
    harness::SubWindowHarness h;
    AlarmCheckDlg dlg(h.Console(), nullptr);
    // The window shows itself on construction. Positions are read only after it is exposed, when
    // the layout has placed the lamps.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("历史数据"));
    QList<QLabel*> labels = dlg.findChildren<QLabel*>();
    for (int entry = 1; entry <= 24; ++entry) {
      LampWidget* lamp = dlg.Lamp(entry);
      QCOMPARE(lamp->objectName().toInt(), kGrid[entry - 1].first);
      // The label is found through its buddy link, not by its text, so a correct text tied to the
      // wrong lamp fails too.
      const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == lamp; });
      QVERIFY(label != labels.end());
      QCOMPARE((*label)->text(), QString::fromUtf8(kGrid[entry - 1].second));
      QVERIFY((*label)->x() > lamp->x());
      // Rows are six lamps wide, unlike the four columns kGrid is written in: 1, 7, 13 and 19
      // leave remainder 1 and begin a row.
      if (entry % 6 != 1) {  // right of the previous lamp, same row
        QVERIFY(lamp->x() > dlg.Lamp(entry - 1)->x());
        QCOMPARE(lamp->y(), dlg.Lamp(entry - 1)->y());
      } else if (entry > 1) {  // a new row below
        QVERIFY(lamp->y() > dlg.Lamp(entry - 1)->y());
      }
      QCOMPARE(lamp->isEnabled(), !IsGrey(entry));
    }
  }

  void FreshConsoleShowsGreenAndGreyLamps() {
    harness::SubWindowHarness h;
    AlarmCheckDlg dlg(h.Console(), nullptr);
    QVERIFY(dlg.isVisible());
    QCOMPARE(Colors(dlg), QStringLiteral("GGGGGGG-GGGGG--GGGGGGGGG"));
  }

  // 0x82 INFO: bytes 3..5 hold entries 1..24, lowest bit first.
  void UnitStateAnswerSetsTheLamps_data() {
    QTest::addColumn<uint8_t>("b3");
    QTest::addColumn<uint8_t>("b4");
    QTest::addColumn<uint8_t>("b5");
    QTest::addColumn<QString>("colors");
    // 0x81 has bits 0 and 7 set, which are entries 1 and 8. Entry 8 is grey and stays so, which
    // leaves one R.
    QTest::newRow("0x81: high pressure red, short cycling grey")
        << uint8_t{0x81} << uint8_t{0} << uint8_t{0} << QStringLiteral("RGGGGGG-GGGGG--GGGGGGGGG");
    // Byte 4 starts at entry 9, so bits 5 and 6 are entries 14 and 15, both grey; the string
    // equals that of a fresh console.
    QTest::newRow("byte 4 = 0x60 only touches grey lamps")
        << uint8_t{0} << uint8_t{0x60} << uint8_t{0} << QStringLiteral("GGGGGGG-GGGGG--GGGGGGGGG");
    QTest::newRow("every bit") << uint8_t{0xFF} << uint8_t{0xFF} << uint8_t{0xFF}
                               << QStringLiteral("RRRRRRR-RRRRR--RRRRRRRRR");
    // Bit 6 of byte 3 is entry 7, bit 7 of byte 4 is entry 16 (9 + 7), and bit 7 of byte 5 is
    // entry 24 (17 + 7).
    QTest::newRow("masked bits 0x40 and 0x80") << uint8_t{0x40} << uint8_t{0x80} << uint8_t{0x80}
                                               << QStringLiteral("GGGGGGR-GGGGG--RGGGGGGGR");
  }
  void UnitStateAnswerSetsTheLamps() {
    QFETCH(uint8_t, b3);
    QFETCH(uint8_t, b4);
    QFETCH(uint8_t, b5);
    QFETCH(QString, colors);
    harness::SubWindowHarness h;
    // Handing the window to the harness is what lets an answer refresh it and be counted. The test
    // owns it and deletes it at the end, while the console it was built on still exists.
    h.alarmWindow = new AlarmCheckDlg(h.Console(), nullptr);
    QCOMPARE(h.Exchange(0x82, AnswerFrame({0x00, 0x00, 0x00, b3, b4, b5})), 0);
    QCOMPARE(h.AlarmRefreshes(), 1);
    QCOMPARE(Colors(*h.alarmWindow), colors);
    delete h.alarmWindow;
  }

  void ClearedFlagTurnsItsLampGreenAgainAndOtherAnswersLeaveLamps() {
    harness::SubWindowHarness h;
    h.alarmWindow = new AlarmCheckDlg(h.Console(), nullptr);
    // 0x02 in byte 3 is entry 2 and 0x01 in byte 4 is entry 9, hence the two R's.
    QCOMPARE(h.Exchange(0x82, AnswerFrame({0, 0, 0, 0x02, 0x01, 0x00})), 0);
    QCOMPARE(Colors(*h.alarmWindow), QStringLiteral("GRGGGGG-RGGGG--GGGGGGGGG"));
    QCOMPARE(h.Exchange(0x42, AnswerFrame({0, 0, 0, 0, 0, 0})), 0);
    QCOMPARE(h.Exchange(0x83, AnswerFrame({0x01, 0x07})), 0);
    // Still the one refresh of the first 0x82 answer: neither 0x42 nor 0x83 asks the alarm window
    // to redraw.
    QCOMPARE(h.AlarmRefreshes(), 1);
    QCOMPARE(Colors(*h.alarmWindow), QStringLiteral("GRGGGGG-RGGGG--GGGGGGGGG"));
    // Each 0x82 answer carries the full set of flags. Entry 2 is now clear and turns green, while
    // entry 9 is sent again and stays red.
    QCOMPARE(h.Exchange(0x82, AnswerFrame({0, 0, 0, 0x00, 0x01, 0x00})), 0);
    QCOMPARE(Colors(*h.alarmWindow), QStringLiteral("GGGGGGG-RGGGG--GGGGGGGGG"));
    delete h.alarmWindow;
  }

  void WindowOpenedLaterShowsTheCurrentFlags() {
    harness::SubWindowHarness h;
    // No window exists yet, so the flags can reach the later one only through the console's state.
    // 0x84 has bits 2 and 7 set: entries 19 and 24.
    QCOMPARE(h.Exchange(0x82, AnswerFrame({0, 0, 0, 0x00, 0x00, 0x84})), 0);
    AlarmCheckDlg dlg(h.Console(), nullptr);
    QCOMPARE(Colors(dlg), QStringLiteral("GGGGGGG-GGGGG--GGGRGGGGR"));
  }

  void LampsLookRoundAtAnyScale() {
    LampWidget lamp;
    for (int side : {16, 32, 96}) {
      lamp.resize(side, side);
      lamp.SetColor(Color::kRed);
      const QImage image = lamp.grab().toImage();
      // The centre is taken from the image size, not from side, because a grab on a scaled display
      // has more pixels than the widget has units.
      const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
      QVERIFY2(centre.red() > 150 && centre.green() < 120, qPrintable(QString::number(side)));
      QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // corners stay see-through
      lamp.SetColor(Color::kGreen);
      const QImage green = lamp.grab().toImage();
      QVERIFY(green.pixelColor(green.width() / 2, green.height() / 2).green() > 120);
    }
  }

  void AlarmsScreenshot() {
    harness::SubWindowHarness h;
    h.alarmWindow = new AlarmCheckDlg(h.Console(), nullptr);
    QCOMPARE(h.Exchange(0x82, AnswerFrame({0x00, 0x00, 0x00, 0x81, 0x60, 0x12})), 0);
    QVERIFY(QTest::qWaitForWindowExposed(h.alarmWindow));
    harness::SaveScreenshot(*h.alarmWindow, "alarms.png");
    delete h.alarmWindow;
  }

  void SimulatedUnitAlarmsLightTheLamps() {
    // The three hex values take the place of bytes 3..5. Entries 1, 8, 14 and 15 are flagged, but
    // only entry 1 can show red.
    zelvan::e2e::SimProcess sim({"--steady", "--alarms", "81,60,00"});
    QVERIFY(sim.Started());
    harness::SubWindowHarness h;
    QVERIFY(h.OpenPort(sim.PortPath()));
    h.alarmWindow = new AlarmCheckDlg(h.Console(), nullptr);
    QVERIFY(h.Console().Submit(zelvan::Command::Read(0x82)).Wait().Answered());
    // Wait ends with the answer, so Settle is called before the lamps are read.
    h.Settle();
    QCOMPARE(Colors(*h.alarmWindow), QStringLiteral("RGGGGGG-GGGGG--GGGGGGGGG"));
    delete h.alarmWindow;
  }

  void EscapeReleasesTheWindow() {
    harness::SubWindowHarness h;
    h.alarmWindow = new AlarmCheckDlg(h.Console(), nullptr);
    QPointer<AlarmCheckDlg> window = h.alarmWindow;
    QTest::keyClick(window, Qt::Key_Escape);
    // The QPointer turns null when the window is destroyed, so hiding it would not pass. The retry
    // runs the event loop, which a deferred delete needs.
    QTRY_VERIFY(window.isNull());
    // With the window gone the answer must still be handled normally, returning 0, and no refresh
    // may be counted.
    QCOMPARE(h.Exchange(0x82, AnswerFrame({0, 0, 0, 0xFF, 0xFF, 0xFF})), 0);
    QCOMPARE(h.AlarmRefreshes(), 0);
  }
};

QTEST_MAIN(AlarmCheckDlgTest)
#include "AlarmCheckDlgTest.moc"
