// The output-control window: the disabled output panel, and the remote
// on/off that sends 0x10 only for the exact text "开机".
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "support/SimProcess.h"
#include "support/SubWindowHarness.h"
#include "ui/windows/OutPutControlDlg.h"

using harness::AnswerFrame;
using Bytes = std::vector<uint8_t>;

class OutPutControlDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void OutputPanelIsShownButDisabled_data() {
    QTest::addColumn<int>("labelId");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("listId");
    const struct {
      int labelId;
      const char* label;
      int listId;
    } rows[] = {{1065, "内风机", 1142},   {1119, "加湿", 1143},    {1061, "压缩机1", 1098},
                {1087, "压缩机2", 1099},  {1063, "电加热1", 1100}, {1089, "电加热2", 1101},
                {1068, "内风机", 1153},   {1095, "热气旁通2", 1144}, {1097, "注水", 1146},
                {1115, "除湿", 1147},     {1117, "备用", 1148},    {1091, "公共报警", 1149},
                {1066, "PWM1", 1151},     {1067, "PWM2", 1152},    {1069, "PWM3", 1154}};
    // Rows are named by list id, because the label 内风机 appears twice, with lists 1142 and 1153.
    for (const auto& r : rows) QTest::addRow("%d", r.listId) << r.labelId << QString::fromUtf8(r.label) << r.listId;
  }
  void OutputPanelIsShownButDisabled() {
    QFETCH(int, labelId);
    QFETCH(QString, label);
    QFETCH(int, listId);
    harness::SubWindowHarness h;
    OutPutControlDlg dlg(h.Console(), nullptr);
    QComboBox* list = dlg.List(listId);
    // Checked before any use, so an unknown id fails the case instead of crashing the run.
    QVERIFY(list != nullptr);
    QVERIFY(!list->isEnabled());
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("开"));
    QCOMPARE(list->itemText(1), QStringLiteral("关"));
    // A label's object name is its control id, which tells apart the labels with equal text.
    auto* text = dlg.findChild<QLabel*>(QString::number(labelId));
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(), label);
    QCOMPARE(text->buddy(), list);
    QVERIFY(!dlg.Button(1150)->isEnabled());
    QVERIFY(!dlg.Button(1157)->isEnabled());
  }

  void OpensWithSwitchOffAndTheFocusOnExecute() {
    harness::SubWindowHarness h;
    OutPutControlDlg dlg(h.Console(), nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("输出控制"));
    QCOMPARE(dlg.List(1156)->currentText(), QStringLiteral("关机"));
    QCOMPARE(dlg.List(1156)->count(), 2);
    dlg.show();
    // focusWidget is null while no window of the application is active, so the focus checks must
    // wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(QApplication::focusWidget(), dlg.Button(1155));
    // Tab leads from the button to the list and straight back: the disabled panel controls are
    // skipped, which leaves a ring of two.
    QTest::keyClick(dlg.Button(1155), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.List(1156));
    QTest::keyClick(dlg.List(1156), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.Button(1155));
    harness::SaveScreenshot(dlg, "output.png");
  }

  void ExecuteSendsOnOnlyForTheExactText_data() {
    QTest::addColumn<int>("pick");  // item index, or -1 to type
    QTest::addColumn<QString>("typed");
    QTest::addColumn<uint8_t>("info");
    // -2 meets neither condition in the test, so the list keeps the 关机 it opened with.
    QTest::newRow("as opened") << -2 << "" << uint8_t{0x1F};
    QTest::newRow("picked on") << 0 << "" << uint8_t{0x10};
    QTest::newRow("picked off") << 1 << "" << uint8_t{0x1F};
    QTest::newRow("typed on") << -1 << "开机" << uint8_t{0x10};
    // The text is compared as typed, without trimming: a trailing space already turns "on" into
    // 0x1F, as do a part of the word and an empty box.
    QTest::newRow("trailing space") << -1 << "开机 " << uint8_t{0x1F};
    QTest::newRow("one character") << -1 << "开" << uint8_t{0x1F};
    QTest::newRow("empty") << -1 << "" << uint8_t{0x1F};
  }
  void ExecuteSendsOnOnlyForTheExactText() {
    QFETCH(int, pick);
    QFETCH(QString, typed);
    QFETCH(uint8_t, info);
    harness::SubWindowHarness h;
    OutPutControlDlg dlg(h.Console(), nullptr);
    dlg.show();
    QComboBox* list = dlg.List(1156);
    if (pick >= 0) list->setCurrentIndex(pick);
    if (pick == -1) {
      // The opening text has to go first, or the typed characters would be added to it. For the
      // empty case the loop below does nothing and the box stays blank.
      list->lineEdit()->selectAll();
      QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);
      for (QChar c : typed)  // keyClicks knows ASCII only
        QTest::sendKeyEvent(QTest::Click, list->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Queued before the click, so that an answer is waiting when the request goes out.
    h.QueueAnswer(AnswerFrame({}));
    QTest::mouseClick(dlg.Button(1155), Qt::LeftButton);
    const auto requests = h.Requests();
    QCOMPARE(requests.size(), size_t{1});
    QCOMPARE(harness::Cid2Of(requests[0]), uint8_t{0x45});
    // The braces make a vector of one byte with this value; round brackets would make one of that
    // many zero bytes.
    QCOMPARE(harness::InfoOf(requests[0]), Bytes{info});
    QVERIFY(dlg.isVisible());
  }

  void SimulatedUnitSwitchesOffAndOn() {
    zelvan::e2e::SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    harness::SubWindowHarness h;
    QVERIFY(h.OpenPort(sim.PortPath()));
    OutPutControlDlg dlg(h.Console(), nullptr);
    dlg.show();
    // Index 0 is 开机 and index 1 is 关机, so pick == 0 is also the power state expected below.
    for (int pick : {1, 0}) {  // 关机, then 开机
      dlg.List(1156)->setCurrentIndex(pick);
      QTest::mouseClick(dlg.Button(1155), Qt::LeftButton);
      // The state is read back from the unit, so the check rests on what the unit did and not on
      // what was sent.
      QVERIFY(h.Console().Submit(zelvan::Command::Read(0x43)).Wait().Answered());
      QCOMPARE(h.Console().Snapshot().data.powerState != 0, pick == 0);
    }
  }

  // Return, and the keypad's Enter, which comes with the keypad modifier.
  void EnterOnExecuteSendsAndElsewhereCloses_data() {
    // Key and modifiers travel as plain ints, which QTest can hold in a column, and are cast back
    // in the test.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("return") << int{Qt::Key_Return} << int{Qt::NoModifier};
    QTest::newRow("keypad enter") << int{Qt::Key_Enter} << int{Qt::KeypadModifier};
  }
  void EnterOnExecuteSendsAndElsewhereCloses() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const auto enter = static_cast<Qt::Key>(key);
    const auto mods = static_cast<Qt::KeyboardModifiers>(modifiers);
    harness::SubWindowHarness h;
    OutPutControlDlg dlg(h.Console(), nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    h.QueueAnswer(AnswerFrame({}));
    QTest::keyClick(dlg.Button(1155), enter, mods);
    QCOMPARE(h.Requests().size(), size_t{1});
    // The list was not touched, so it still says 关机 and Enter sends the off code.
    QCOMPARE(harness::InfoOf(h.Requests()[0]), Bytes{0x1F});
    QVERIFY(dlg.isVisible());

    dlg.List(1156)->setFocus();
    QTest::keyClick(dlg.List(1156), enter, mods);
    QVERIFY(!dlg.isVisible());
    // Still the one request from before: Enter on the list closes the window without sending.
    QCOMPARE(h.Requests().size(), size_t{1});
  }
};

// The test class is declared in this .cpp, so its generated moc code has to be included after it.
QTEST_MAIN(OutPutControlDlgTest)
#include "OutPutControlDlgTest.moc"
