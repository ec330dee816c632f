// The parameter settings window: the boxes it opens with, the day refill
// while typing, and what the clock, set-point and factory buttons store
// and send.
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "support/SimProcess.h"
#include "support/SubWindowHarness.h"
#include "ui/windows/ParameterSetDlg.h"

using harness::AnswerFrame;
using Bytes = std::vector<uint8_t>;
// The data tables hold expected frame bytes in Bytes columns, and addColumn and QFETCH find a
// column's type through Qt's meta-type system.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Replaces the box's text as a user would, one key at a time.
void Type(QComboBox* box, const QString& text) {
  // Selecting everything lets a single Backspace empty the box, so typing "" leaves it empty
  // rather than unchanged. The keys then arrive one by one and the window sees every stage: "13"
  // passes through the empty text and "1" first.
  box->lineEdit()->selectAll();
  QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
  QTest::keyClicks(box->lineEdit(), text);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot named like another plus _data
// supplies that test's rows. Tests that open the window build their own harness and dialog, so
// settings stored by one button press do not reach the next test. Boxes and buttons are looked up
// by number; the same numbers are their object names.
class ParameterSetDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // The console was created at 03:15:42 UTC on 2012-07-09; the window is
  // opened later and still shows that time.
  void OpensWithTheStoredValues_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("enabled");
    // The list bounds also fix the item count: 24 to 35 must give 35 - 24 + 1 = 12 items, and 6 to
    // 99 must give 94. The hour is expected as 11 because the window shows 03:15 UTC eight hours
    // ahead, and the year as its last two digits.
    const struct {
      int id;
      const char* text;
      int first, last;
      bool enabled;
    } rows[] = {{1090, "24", 24, 35, true}, {1098, "0", 0, 10, true},  {1104, "0", 0, 10, false},
                {1091, "20", 20, 80, true}, {1102, "0", 0, 10, true},  {1103, "0", 0, 10, false},
                {1099, "12", 6, 99, true},  {1100, "7", 1, 12, true},  {1101, "9", 1, 31, true},
                {1105, "11", 0, 23, true},  {1106, "15", 0, 59, true}, {1107, "42", 0, 59, true}};
    for (const auto& r : rows) QTest::addRow("%d", r.id) << r.id << r.text << r.first << r.last << r.enabled;
  }
  void OpensWithTheStoredValues() {
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, enabled);
    harness::SubWindowHarness h;
    // Moved before the dialog is built, so a window that read the clock on opening would show year
    // 13 and fail the year row.
    h.Clock().Set({2013, 1, 2, 20, 5, 0});
    ParameterSetDlg dlg(h.Console(), nullptr);
    QComboBox* box = dlg.Box(id);
    QVERIFY(box->isEditable());
    QCOMPARE(box->currentText(), text);
    // In an editable box the current text is whatever the line edit holds, so this also proves
    // that an item with that text is selected.
    QCOMPARE(box->itemText(box->currentIndex()), text);
    QCOMPARE(box->count(), last - first + 1);
    QCOMPARE(box->itemText(0), QString::number(first));
    QCOMPARE(box->itemText(box->count() - 1), QString::number(last));
    QCOMPARE(box->isEnabled(), enabled);
  }

  void KeyboardOrderStartsAtTheClockButton() {
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("参数设置"));
    dlg.show();
    // There is no focus widget until the window is active, and the loop below dereferences it.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(QApplication::focusWidget(), dlg.Button(1));
    QStringList order;
    // The name is noted before Tab is pressed, so the sixteenth press leaves the last widget and
    // must come back to the first, which the final check confirms.
    for (int i = 0; i < 16; ++i) {
      order << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Boxes 1103 and 1104 are missing from the chain because they open disabled, and Tab passes
    // over disabled widgets.
    QCOMPARE(order.join(' '),
             QStringLiteral("1 1090 1091 1099 1100 1101 1115 1098 1102 1105 1106 1107 3 5 4 8"));
    QCOMPARE(QApplication::focusWidget(), dlg.Button(1));
  }

  void DaysInMonthHasNoCenturyRule_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("leap February") << 12 << 2 << 29;
    QTest::newRow("February") << 13 << 2 << 28;
    QTest::newRow("year 0 is a leap year") << 0 << 2 << 29;
    // Years count from 2000, so 100 stands for 2100. The Gregorian calendar gives that February 28
    // days, but the function is expected to go by divisibility by four alone and return 29.
    QTest::newRow("2100 too") << 100 << 2 << 29;
    QTest::newRow("April") << 13 << 4 << 30;
    QTest::newRow("December") << 13 << 12 << 31;
    // A month outside 1 to 12 gives 0 days, not an error; the refill then leaves the day list
    // empty, as the typing test shows with month 13.
    QTest::newRow("month 0") << 13 << 0 << 0;
    QTest::newRow("month 13") << 13 << 13 << 0;
  }
  void DaysInMonthHasNoCenturyRule() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(ParameterSetDlg::DaysInMonth(year, month), days);
  }

  void RefillKeepsTheDayOrFallsBackToTheFirst_data() {
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("kept");
    QTest::newRow("15 stays") << 15 << 30 << "15";
    QTest::newRow("31 becomes 1") << 31 << 30 << "1";
    // A last day of 0 below a first day of 1 is an empty range: no items, no selection and an
    // empty text.
    QTest::newRow("no days, nothing selected") << 15 << 0 << "";
  }
  void RefillKeepsTheDayOrFallsBackToTheFirst() {
    QFETCH(int, day);
    QFETCH(int, last);
    QFETCH(QString, kept);
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    // Sets a known list and selection first, so the outcome does not depend on the date the window
    // opened with.
    dlg.FillRange(1101, 1, 31, day);
    dlg.RefillRange(1101, 1, last);
    // The list starts at 1, so its length equals its last day.
    QCOMPARE(dlg.Box(1101)->count(), last);
    QCOMPARE(dlg.Box(1101)->currentText(), kept);
  }

  void SelectedValueReadsTypedTextWhenNoItemMatches() {
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    QCOMPARE(dlg.SelectedValue(1100), 7);
    Type(dlg.Box(1100), "11");
    QCOMPARE(dlg.SelectedValue(1100), 11);
    // The 4 is read first, then x moves it one decimal place up and adds 0: 4 * 10 + 0 = 40.
    // QString::toInt would reject the whole text and give 0.
    Type(dlg.Box(1100), "4x");
    QCOMPARE(dlg.SelectedValue(1100), 40);  // a non-digit counts 0 in its place
    Type(dlg.Box(1100), "");
    QCOMPARE(dlg.SelectedValue(1100), 0);
  }

  // Typing into the year or month box refills the day list (July 2012, day 9).
  void TypingYearOrMonthRefillsTheDays() {
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    QComboBox* days = dlg.Box(1101);
    days->setCurrentIndex(30);  // 31
    // February 2012 has 29 days, so the selected 31 no longer exists and the selection falls back
    // to 1.
    Type(dlg.Box(1100), "2");
    QCOMPARE(days->count(), 29);
    QCOMPARE(days->currentText(), QStringLiteral("1"));
    days->setCurrentIndex(14);  // 15
    // On the way to 13 the box is empty and then holds 1. February has 28 or 29 days in each of
    // those years, so the 15 is still there at every stage and stays selected.
    Type(dlg.Box(1099), "13");
    QCOMPARE(days->count(), 28);
    QCOMPARE(days->currentText(), QStringLiteral("15"));
    Type(dlg.Box(1100), "13");
    QCOMPARE(days->count(), 0);
    // The list was empty, so there is no earlier day to keep and April starts at 1.
    Type(dlg.Box(1100), "4");
    QCOMPARE(days->count(), 30);
    QCOMPARE(days->currentText(), QStringLiteral("1"));
  }

  void PickingFromTheListDoesNotRefill() {
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    // A change of index sends no keystrokes, so July's 31 days stay. A refill tied to every text
    // change would leave the 29 days of February 2012.
    dlg.Box(1100)->setCurrentIndex(1);  // February, picked
    QCOMPARE(dlg.Box(1101)->count(), 31);
  }

  // OK sends 0x4E from the boxes' texts as typed, unchecked.
  void OkSendsTheClockAsTypedAndStaysOpen_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Bytes>("info");
    // The info is the year in two bytes, high byte first, then month, day, hour, minute and second
    // in one byte each. The box's 12 is sent as 2000 + 12 = 2012 = 0x07DC.
    QTest::newRow("as opened") << 0 << "" << Bytes{0x07, 0xDC, 0x07, 0x09, 0x0B, 0x0F, 0x2A};
    // 2000 is added to whatever was typed: 2000 + 2025 = 4025 = 0x0FB9. Typing a year also refills
    // the day list, but July has 31 days in any year, so day 9 is still sent.
    QTest::newRow("four-digit year") << 1099 << "2025" << Bytes{0x0F, 0xB9, 0x07, 0x09, 0x0B, 0x0F, 0x2A};
    // An empty box counts as 0, which gives 2000 = 0x07D0.
    QTest::newRow("empty year") << 1099 << "" << Bytes{0x07, 0xD0, 0x07, 0x09, 0x0B, 0x0F, 0x2A};
    QTest::newRow("minute 75") << 1106 << "75" << Bytes{0x07, 0xDC, 0x07, 0x09, 0x0B, 0x4B, 0x2A};
    QTest::newRow("day 31 of a 30-day list") << 1101 << "31" << Bytes{0x07, 0xDC, 0x07, 0x1F, 0x0B, 0x0F, 0x2A};
    QTest::newRow("letters") << 1105 << "ab" << Bytes{0x07, 0xDC, 0x07, 0x09, 0x00, 0x0F, 0x2A};
  }
  void OkSendsTheClockAsTypedAndStaysOpen() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(Bytes, info);
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    dlg.show();
    // Box 0 marks the row that presses OK without typing.
    if (box != 0) Type(dlg.Box(box), typed);
    // Queued before the click, because the press sends the request and its answer has to be ready
    // by then.
    h.QueueAnswer(AnswerFrame({}));
    QTest::mouseClick(dlg.Button(1), Qt::LeftButton);
    const auto requests = h.Requests();
    QCOMPARE(requests.size(), size_t{1});
    QCOMPARE(harness::Cid2Of(requests[0]), uint8_t{0x4E});
    QCOMPARE(harness::InfoOf(requests[0]), info);
    QVERIFY(dlg.isVisible());
    // OK also stores the clock in the console's settings. The year is kept in full, so both bytes
    // are joined again to compare it.
    const zelvan::SettingValues s = h.Console().Snapshot().settings;
    QCOMPARE(s.year, info[0] * 256 + info[1]);
    QCOMPARE(s.day, int{info[3]});
  }

  // Return, and the keypad's Enter, which comes with the keypad modifier.
  void EnterInABoxPressesOk_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("return") << int{Qt::Key_Return} << int{Qt::NoModifier};
    QTest::newRow("keypad enter") << int{Qt::Key_Enter} << int{Qt::KeypadModifier};
  }
  void EnterInABoxPressesOk() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.Box(1106)->setFocus();
    Type(dlg.Box(1106), "33");
    // The key goes to the box that has the focus, not to the dialog, so this covers the way from a
    // box to the OK button.
    QTest::keyClick(dlg.Box(1106), static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    // No answer is queued in this test, so the number of requests is left open and only the first
    // one is examined.
    const auto requests = h.Requests();
    QVERIFY(!requests.empty());
    QCOMPARE(harness::Cid2Of(requests[0]), uint8_t{0x4E});
    QCOMPARE(harness::InfoOf(requests[0])[5], uint8_t{33});
    QCOMPARE(dlg.Box(1106)->count(), 60);  // the typed text was not added as an item
    QVERIFY(dlg.isVisible());
  }

  void SetpointButtonStoresAndSendsItsValue_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<Bytes>("info");
    // The first info byte selects the value to set: 0x82 temperature, 0x83 its deviation, 0x84
    // humidity, 0x85 its deviation. The value follows in tenths as a signed 16-bit number, high
    // byte first: 25 becomes 250 = 0x00FA, and -3 becomes -30 = 0xFFE2. The console stores the
    // unscaled number.
    QTest::newRow("temperature 25") << 3 << 1090 << "25" << 25 << Bytes{0x82, 0x00, 0xFA};
    QTest::newRow("humidity 50") << 5 << 1091 << "50" << 50 << Bytes{0x84, 0x01, 0xF4};
    QTest::newRow("temperature deviation -3") << 4 << 1098 << "-3" << -3 << Bytes{0x83, 0xFF, 0xE2};
    QTest::newRow("humidity deviation abc") << 8 << 1102 << "abc" << 0 << Bytes{0x85, 0x00, 0x00};
    // 3276 * 10 = 32760 = 0x7FF8 still fits below 32767, whereas 3277 would give 32770. The same
    // holds on the negative side down to -32768.
    QTest::newRow("largest that fits") << 3 << 1090 << "3276" << 3276 << Bytes{0x82, 0x7F, 0xF8};
    QTest::newRow("smallest that fits") << 4 << 1098 << "-3276" << -3276 << Bytes{0x83, 0x80, 0x08};
  }
  void SetpointButtonStoresAndSendsItsValue() {
    QFETCH(int, button);
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(Bytes, info);
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    dlg.show();
    Type(dlg.Box(box), typed);
    h.QueueAnswer(AnswerFrame({}));
    QTest::mouseClick(dlg.Button(button), Qt::LeftButton);
    const auto requests = h.Requests();
    QCOMPARE(requests.size(), size_t{1});
    QCOMPARE(harness::Cid2Of(requests[0]), uint8_t{0x49});
    QCOMPARE(harness::InfoOf(requests[0]), info);
    const zelvan::SettingValues s = h.Console().Snapshot().settings;
    const int fields[] = {s.tempSetpoint, s.humiditySetpoint, s.tempDeviation, s.humidityDeviation};
    // Maps the button to its place in fields: 3, 5, 4 and 8 become 0, 1, 2 and 3. A new button
    // needs an entry in both.
    const int index = button == 3 ? 0 : button == 5 ? 1 : button == 4 ? 2 : 3;
    QCOMPARE(fields[index], stored);
    QVERIFY(dlg.isVisible());
  }

  // Sent anyway, these would wrap (4000 tenths-scaled reads back as -2553.6).
  void SetpointBeyondItsFieldSendsNothingAndNamesTheRange_data() {
    QTest::addColumn<QString>("typed");
    // 3277 and -3277 are the first values past each end once scaled by ten; 70000 exceeds 16 bits
    // even before scaling.
    for (const char* typed : {"4000", "3277", "-3277", "70000"}) QTest::newRow(typed) << typed;
  }
  void SetpointBeyondItsFieldSendsNothingAndNamesTheRange() {
    QFETCH(QString, typed);
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    dlg.show();
    Type(dlg.Box(1090), typed);
    QString shown;
    // The timer must be set before the click: the message box is modal, so the click does not
    // return until the box is closed. The lambda runs inside the box's own event loop, copies the
    // text and accepts it. If no box appears, shown stays empty and the range check fails.
    QTimer::singleShot(50, &dlg, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->text();
        box->accept();
      }
    });
    QTest::mouseClick(dlg.Button(3), Qt::LeftButton);
    QVERIFY(h.Requests().empty());
    QVERIFY2(shown.contains(QStringLiteral("-3276")) && shown.contains(QStringLiteral("3276")),
             qPrintable(shown));
    // The refused value is not stored either; the set-point keeps the 24 it opened with.
    QCOMPARE(h.Console().Snapshot().settings.tempSetpoint, int16_t{24});
  }

  // What the buttons write, the simulated unit reads back.
  void SimulatedUnitTakesTheSetpointAndTheClock() {
    // Declared before the harness, so it is destroyed after it and the simulator outlives the port
    // opened on it.
    zelvan::e2e::SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    harness::SubWindowHarness h;
    QVERIFY(h.OpenPort(sim.PortPath()));
    ParameterSetDlg dlg(h.Console(), nullptr);
    dlg.show();
    Type(dlg.Box(1090), "26");
    QTest::mouseClick(dlg.Button(3), Qt::LeftButton);
    Type(dlg.Box(1099), "20");
    Type(dlg.Box(1100), "2");
    // Typed last, because typing a year or month refills the day list. February 2020 is a leap
    // month, so 29 is a valid day.
    Type(dlg.Box(1101), "29");
    QTest::mouseClick(dlg.Button(1), Qt::LeftButton);
    QVERIFY(h.Console().Submit(zelvan::Command::Read(0x47)).Wait().Answered());
    QVERIFY(h.Console().Submit(zelvan::Command::Read(0x4D)).Wait().Answered());
    const zelvan::DeviceData data = h.Console().Snapshot().data;
    // Data read from the device is in tenths, unlike the stored settings: 26 is read back as 260.
    QCOMPARE(data.tempSetpoint, int16_t{260});
    QCOMPARE(data.clockYear, 2020);
    QCOMPARE(data.clockMonth, 2);
    QCOMPARE(data.clockDay, 29);
    QCOMPARE(data.clockHour, 11);
    QCOMPARE(h.Requests().size(), size_t{4});  // each answered at once
  }

  void FactoryButtonRestoresDefaultsAndTakesTheClockWithoutSending() {
    harness::SubWindowHarness h;
    ParameterSetDlg dlg(h.Console(), nullptr);
    dlg.show();
    Type(dlg.Box(1090), "30");
    Type(dlg.Box(1107), "7");
    // Moved after the window opened, so the clock boxes show whether the button takes the time of
    // the press. The hour becomes 20 + 8 - 24 = 4, and minute and second become 5 and 0.
    h.Clock().Set({2012, 7, 9, 20, 5, 0});
    QTest::mouseClick(dlg.Button(1115), Qt::LeftButton);
    const std::pair<int, const char*> expected[] = {{1090, "24"}, {1098, "6"},  {1104, "0"},  {1091, "50"},
                                                    {1102, "5"},  {1103, "0"},  {1099, "12"}, {1100, "7"},
                                                    {1101, "9"},  {1105, "4"},  {1106, "5"},  {1107, "0"}};
    for (const auto& [id, text] : expected) QCOMPARE(dlg.Box(id)->currentText(), QString::fromUtf8(text));
    QVERIFY(h.Requests().empty());
    // The defaults go into the console's settings as well as the boxes, without any of the set
    // buttons being pressed.
    const zelvan::SettingValues s = h.Console().Snapshot().settings;
    QCOMPARE(s.tempDeviation, int16_t{6});
    QCOMPARE(s.humiditySetpoint, int16_t{50});
    QCOMPARE(s.hour, 4);
    harness::SaveScreenshot(dlg, "parameters.png");
  }

  void ClosingSendsNothingAndReopeningShowsStoredSetpoints() {
    harness::SubWindowHarness h;
    {
      ParameterSetDlg dlg(h.Console(), nullptr);
      dlg.show();
      Type(dlg.Box(1090), "25");
      h.QueueAnswer(AnswerFrame({}));
      QTest::mouseClick(dlg.Button(3), Qt::LeftButton);
      Type(dlg.Box(1091), "33");  // typed, never sent
      QTest::keyClick(&dlg, Qt::Key_Escape);
      QVERIFY(!dlg.isVisible());
    }
    // The single request is the temperature press; neither the 33 left in the humidity box nor
    // closing the window adds another.
    QCOMPARE(h.Requests().size(), size_t{1});
    ParameterSetDlg again(h.Console(), nullptr);
    // The new window fills its boxes from the console's settings, so the sent 25 survives and the
    // unsent 33 gives way to 20.
    QCOMPARE(again.Box(1090)->currentText(), QStringLiteral("25"));
    QCOMPARE(again.Box(1091)->currentText(), QStringLiteral("20"));
  }
};

// Supplies main with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ParameterSetDlgTest)
#include "ParameterSetDlgTest.moc"
