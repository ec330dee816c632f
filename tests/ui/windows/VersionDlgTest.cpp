// The version window: empty at first, the device's texts up to their first
// NUL and decoded from GBK, keyboard order, and closing keys.
#include <QLineEdit>
#include <QtTest>

#include "support/SimProcess.h"
#include "support/SubWindowHarness.h"
#include "ui/windows/VersionDlg.h"

using harness::AnswerFrame;
using harness::RawAnswerFrame;

namespace {

// The 0x51 answer: collector (10), software (4), manufacturer (20), GBK
// bytes padded with NULs; 0xFF is no GBK character.
std::string ManufacturerInfo() {
  using namespace std::string_literals;
  // Six GBK bytes, two NULs, an X and a NUL make up the 10 bytes. The X lies behind the first NUL
  // and must not be shown, which tells cutting at the NUL from merely trimming the padding. The s
  // suffix keeps the embedded NULs; a plain C string would end at the first.
  const std::string collector = "\xB2\xC9\xBC\xAF\xC6\xF7\0\0X\0"s;                 // 采集器
  const std::string software = "V1\0\0"s;
  // The literal is split before the A because a hex escape takes every hex digit that follows, and
  // \xFFA would be one oversized character.
  const std::string maker = "\xD6\xD0\xB4\xEF\xB5\xE7\xCD\xA8\xFF" "A\0\0\0\0\0\0\0\0\0\0"s;  // 中达电通
  return collector + software + maker;
}

}  // namespace

// The dialogs are built after the exchanges, so these tests check what the window reads from the
// console when it opens. The harness plays back prepared answers; one test uses the simulator
// instead.
class VersionDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void FreshConsoleShowsSixEmptyReadOnlyBoxes() {
    harness::SubWindowHarness h;
    VersionDlg dlg(h.Console(), nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("版本信息"));
    for (int id : {1129, 1130, 1131, 1132, 1133, 1140}) {
      QVERIFY(dlg.Box(id)->isReadOnly());
      QCOMPARE(dlg.Box(id)->text(), QString());
    }
  }

  void ShowsDeviceTextsUpToTheFirstNul() {
    harness::SubWindowHarness h;
    // Guards the hand-counted padding: 10 + 4 + 20 = 34. One byte too few or too many would shift
    // the later fields.
    QCOMPARE(ManufacturerInfo().size(), size_t{34});
    QCOMPARE(h.Exchange(0x51, RawAnswerFrame(ManufacturerInfo())), 0);
    // These two answers carry no info bytes, so the 0x21 and 01 expected below are not read from
    // an info field.
    QCOMPARE(h.Exchange(0x4F, AnswerFrame({})), 0);
    QCOMPARE(h.Exchange(0x50, AnswerFrame({})), 0);
    VersionDlg dlg(h.Console(), nullptr);
    QCOMPARE(dlg.Box(1131)->text(), QStringLiteral("采集器"));
    QCOMPARE(dlg.Box(1129)->text(), QStringLiteral("V1"));
    // The invalid 0xFF becomes the replacement character and decoding goes on with the A after it,
    // so one bad byte does not cost the rest of the text.
    QCOMPARE(dlg.Box(1132)->text(), QStringLiteral("中达电通\uFFFDA"));
    QCOMPARE(dlg.Box(1130)->text(), QStringLiteral("0x21"));
    QCOMPARE(dlg.Box(1133)->text(), QStringLiteral("01"));
    QCOMPARE(dlg.Box(1140)->text(), QString());
  }

  void SimulatedUnitTextsShow() {
    // Declared first and so destroyed last, after the harness that has its port open.
    zelvan::e2e::SimProcess sim({"--steady"});
    QVERIFY(sim.Started());
    harness::SubWindowHarness h;
    QVERIFY(h.OpenPort(sim.PortPath()));
    // Waits for the answer before the window is built, since its boxes are checked straight after
    // construction.
    QVERIFY(h.Console().Submit(zelvan::Command::ReadParametersAndVersion()).Wait().Answered());
    VersionDlg dlg(h.Console(), nullptr);
    QCOMPARE(dlg.Box(1131)->text(), QStringLiteral("ZV-SIM"));
    QCOMPARE(dlg.Box(1129)->text(), QStringLiteral("V1.0"));
    // Mixes Latin and Chinese in one field: 11 single bytes and three two-byte characters take 17
    // of the 20 bytes.
    QCOMPARE(dlg.Box(1132)->text(), QStringLiteral("Zelvan Sim 泽尔文"));
    QCOMPARE(dlg.Box(1130)->text(), QStringLiteral("0x21"));
    QCOMPARE(dlg.Box(1133)->text(), QStringLiteral("01"));
    QCOMPARE(dlg.Box(1140)->text(), QString());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    harness::SaveScreenshot(dlg, "version.png");
  }

  // The longest texts the 0x51 answer can give, in Latin and in Chinese.
  void TextsOfFullLengthFitTheirBoxes_data() {
    QTest::addColumn<QByteArray>("collector");  // 10 bytes
    QTest::addColumn<QByteArray>("maker");      // 20 bytes
    QTest::newRow("latin") << QByteArray(10, 'W') << QByteArray(20, 'W');
    // The character takes two bytes in GBK, so 5 and 10 repeats fill the fields exactly. In both
    // rows no NUL ends the text; only the field's length does.
    QTest::newRow("chinese") << QByteArray("\xD6\xD0").repeated(5) << QByteArray("\xD6\xD0").repeated(10);  // 中
  }
  void TextsOfFullLengthFitTheirBoxes() {
    QFETCH(QByteArray, collector);
    QFETCH(QByteArray, maker);
    harness::SubWindowHarness h;
    const QByteArray info = collector + QByteArray("WWWW") + maker;
    QCOMPARE(h.Exchange(0x51, RawAnswerFrame(info.toStdString())), 0);
    VersionDlg dlg(h.Console(), nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (int id : {1131, 1129, 1132}) {
      QLineEdit* box = dlg.Box(id);
      // An empty text has no width and would pass the fit check without proving anything.
      QVERIFY(!box->text().isEmpty());
      // A line edit scrolls text that is too wide instead of showing it whole, so the text must
      // fit the inner width less 4 pixels.
      const int room = box->contentsRect().width() - 4;
      QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= room, qPrintable(box->text()));
    }
  }

  void AnyFrameSetsTheProtocolVersion() {
    harness::SubWindowHarness h;
    // An answer to a command unrelated to versions is enough to fill the protocol box, while the
    // collector name stays empty without a 0x51 answer.
    QCOMPARE(h.Exchange(0x42, AnswerFrame({0, 0, 0, 0, 0, 0})), 0);
    VersionDlg dlg(h.Console(), nullptr);
    QCOMPARE(dlg.Box(1130)->text(), QStringLiteral("0x21"));
    QCOMPARE(dlg.Box(1131)->text(), QString());
  }

  void KeyboardOrderStartsAtSoftwareVersion() {
    harness::SubWindowHarness h;
    VersionDlg dlg(h.Console(), nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QStringList order;
    // Six steps, one for each box: being read-only does not take a box out of the Tab order.
    for (int i = 0; i < 6; ++i) {
      order << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order.join(' '), QStringLiteral("1129 1140 1130 1131 1132 1133"));
  }

  void EnterAndEscapeCloseTheWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("enter") << int{Qt::Key_Return} << int{Qt::NoModifier};
    QTest::newRow("keypad enter") << int{Qt::Key_Enter} << int{Qt::KeypadModifier};
    QTest::newRow("escape") << int{Qt::Key_Escape} << int{Qt::NoModifier};
  }
  void EnterAndEscapeCloseTheWindow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    harness::SubWindowHarness h;
    VersionDlg dlg(h.Console(), nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The key goes to the focused box, so it has to pass through a read-only line edit before it
    // can close the window.
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QVERIFY(!dlg.isVisible());
    // Opening and closing the window must not put anything on the line.
    QVERIFY(h.Requests().empty());
  }
};

// Runs the slots under a QApplication; the .moc include that follows holds the meta-object code
// for the class above.
QTEST_MAIN(VersionDlgTest)
#include "VersionDlgTest.moc"
