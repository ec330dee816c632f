// Presses that reach a handler while a button's transaction waits for its
// answer (a timer's animated click, an accessibility action): each is
// carried out once, after that transaction, in arrival order, and the
// console keeps answering.
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "support/ConsoleHarness.h"
#include "support/RecordingUnit.h"
#include "console/ConsoleCore.h"
#include "ui/windows/OutPutControlDlg.h"
#include "ui/windows/ParameterSetDlg.h"
#include "ui/common/PressQueue.h"

using harness::ConsoleHarness;
using harness::RecordingUnit;

namespace {

using Codes = std::vector<std::string>;

// Clicks `button` the way a timer or an accessibility action does, `ms`
// after the next transaction has begun waiting.
void AnimateLater(QAbstractButton* button, int ms) {
  // The button is the timer's context object, so nothing fires if it is destroyed first.
  // animateClick() emits clicked only when its 100 ms animation ends: a delay of 150 reaches the
  // handler after about 250 ms.
  QTimer::singleShot(ms, button, [button] { button->animateClick(); });
}

// The codes the poll cycle never sends.
Codes WithoutPollCodes(const Codes& codes) {
  Codes manual;
  for (const std::string& c : codes) {
    // Command 0x42 is dropped here as well, so a test that counts its own sends during polling
    // must choose a code outside this list; 0x50 is the one used.
    if (c != "42" && c != "43" && c != "47" && c != "4D" && c != "82" && c != "83") manual.push_back(c);
  }
  return manual;
}

// True only when nothing is in flight: the first comparison needs every request to have ended, the
// second needs the window to have caught up with the core's total.
bool CountsAddUp(ConsoleHarness& console) {
  const zelvan::CommStats s = console.Console().StatsSnapshot();
  const auto shown = console.ShownCounts();
  return s.sentCount == s.answeredCount + s.failureCount && shown.sent == long(s.sentCount);
}

// The console shown, its port open on a recording unit.
struct OpenOnUnit {
  // Declared before the console and so destroyed after it, which keeps the unit there until the
  // console is gone.
  RecordingUnit unit;
  ConsoleHarness console;
  // An unready unit ends the expression before its port path is used.
  bool Open() {
    console.show();
    return unit.Ready() && console.OpenPortOn(QString::fromStdString(unit.PortPath()));
  }
};

}  // namespace

// The tests share one pattern: a timer is armed for the second press, then a direct click starts a
// transaction whose wait serves events and lets the timer in. The order of codes the unit recorded
// shows whether the late press waited its turn. Arming the timer after the click would only test
// two presses in a row.
class ZelvanDlgPressTest : public QObject {
  Q_OBJECT

 private slots:
  void SendPressesDuringASendRunAfterItInOrder_data();
  void SendPressesDuringASendRunAfterItInOrder();
  void BatchPressDuringASendRunsAfterIt();
  void PortPressDuringASendClosesThePortAfterIt();
  void PollPressDuringASendStartsPollingAfterIt();
  void ParameterWindowPressDuringItsTransactionRunsAfterIt();
  void OutputWindowPressDuringAParameterWriteRunsAfterIt();
};

// Qt Test pairs this with the slot of the same name without _data and runs that slot once for each
// row. The column name must match the variable in QFETCH.
void ZelvanDlgPressTest::SendPressesDuringASendRunAfterItInOrder_data() {
  QTest::addColumn<bool>("polling");
  QTest::newRow("idle") << false;
  QTest::newRow("polling") << true;
}

void ZelvanDlgPressTest::SendPressesDuringASendRunAfterItInOrder() {
  QFETCH(bool, polling);
  OpenOnUnit open;
  QVERIFY(open.Open());
  RecordingUnit& unit = open.unit;
  ConsoleHarness& console = open.console;
  if (polling) QVERIFY(console.Click(ZelvanDlg::kPollButton));
  // 0x50 lies outside the poll cycle, so in the polling row these sends can still be told apart
  // from the poll thread's.
  console.Get<QComboBox>(ZelvanDlg::kCommandBox)->setCurrentIndex(8);  // 0x50

  QPushButton* send = console.Button(ZelvanDlg::kSendButton);
  // Two animated clicks, the second after the first's 100 ms animation
  // (overlapping ones would make a single click).
  QTimer::singleShot(0, send, [send] {
    // The first click is delivered at about 100 ms and the second at about 250 ms, so with the
    // direct click below three sends are expected.
    send->animateClick();
    AnimateLater(send, 150);
  });
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QVERIFY(console.WaitFor([&] { return WithoutPollCodes(unit.Commands()).size() >= 3; }, 20000));
  // The wait above ends at the third command; this pause gives a press carried out twice the time
  // to show up as a fourth.
  QTest::qWait(200);
  QCOMPARE(WithoutPollCodes(unit.Commands()), (Codes{"50", "50", "50"}));
  // A press still held here would have been neither run nor dropped.
  QCOMPARE(console.Presses().Held(), 0);
  if (polling) QVERIFY(console.Click(ZelvanDlg::kPollButton));
  console.StopPollingAndSettle();
  QVERIFY(CountsAddUp(console));
  // Still answering: one more press goes straight through.
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  // Three sends from before and this one make 4. Poll commands are filtered out, so the number is
  // the same for both rows.
  QCOMPARE(WithoutPollCodes(unit.Commands()).size(), size_t(4));
}

void ZelvanDlgPressTest::BatchPressDuringASendRunsAfterIt() {
  OpenOnUnit open;
  QVERIFY(open.Open());
  RecordingUnit& unit = open.unit;
  ConsoleHarness& console = open.console;
  console.Get<QComboBox>(ZelvanDlg::kCommandBox)->setCurrentIndex(8);  // 0x50
  AnimateLater(console.Button(ZelvanDlg::kReadParameters), 0);
  // Delivered at about 400 ms, behind the batch press at about 100 ms.
  AnimateLater(console.Button(ZelvanDlg::kSendButton), 300);
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QVERIFY(console.WaitFor([&] { return unit.Commands().size() >= 6; }, 20000));
  // The first 50 is the direct send, 4D 4F 50 51 is the batch and the last 50 is the late send.
  // The batch runs whole, with no send slipped in between. The list is compared unfiltered because
  // nothing polls and 4D would be filtered out.
  QCOMPARE(unit.Commands(), (Codes{"50", "4D", "4F", "50", "51", "50"}));
  QVERIFY(CountsAddUp(console));
}

void ZelvanDlgPressTest::PortPressDuringASendClosesThePortAfterIt() {
  OpenOnUnit open;
  QVERIFY(open.Open());
  RecordingUnit& unit = open.unit;
  ConsoleHarness& console = open.console;
  AnimateLater(console.Button(ZelvanDlg::kPortButton), 0);
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  // The send ran whole on the open port; the close came after it.
  QCOMPARE(unit.Commands(), Codes{"42"});
  // The held press may run only after Click has returned, so the close is waited for and not
  // checked at once.
  QVERIFY(console.WaitFor([&] { return !console.Console().PortOpen(); }, 5000));
  QCOMPARE(console.Button(ZelvanDlg::kPortButton)->text(), QStringLiteral("打开串口"));
  // The one send was answered, so the port press didn't cut it short.
  QCOMPARE(console.Console().StatsSnapshot().answeredCount, 1u);
}

void ZelvanDlgPressTest::PollPressDuringASendStartsPollingAfterIt() {
  OpenOnUnit open;
  QVERIFY(open.Open());
  RecordingUnit& unit = open.unit;
  ConsoleHarness& console = open.console;
  console.Get<QComboBox>(ZelvanDlg::kCommandBox)->setCurrentIndex(8);  // 0x50
  AnimateLater(console.Button(ZelvanDlg::kPollButton), 0);
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QVERIFY(console.WaitFor([&] { return console.Console().PollingActive(); }, 5000));
  // Three commands mean the send and at least two from the poll cycle, which shows that polling
  // really runs and isn't just marked active.
  QVERIFY(console.WaitFor([&] { return unit.Commands().size() >= 3; }, 10000));
  // Had the poll press overtaken the send, a poll code would stand first.
  QCOMPARE(unit.Commands().front(), std::string("50"));
  QCOMPARE(console.Button(ZelvanDlg::kPollButton)->text(), QStringLiteral("停止读取实时数据"));
  console.StopPollingAndSettle();
  QVERIFY(CountsAddUp(console));
}

void ZelvanDlgPressTest::ParameterWindowPressDuringItsTransactionRunsAfterIt() {
  OpenOnUnit open;
  QVERIFY(open.Open());
  RecordingUnit& unit = open.unit;
  ConsoleHarness& console = open.console;
  // Shown modeless, so the harness leaves it open.
  auto* window = new ParameterSetDlg(console.Console(), &console);
  window->setModal(false);
  window->show();
  // The window's buttons are found by object name, which is a number in decimal; a changed id
  // would make the pointer null and fail the check below.
  auto* temperature = window->findChild<QPushButton*>(QStringLiteral("3"));
  auto* clock = window->findChild<QPushButton*>(QStringLiteral("1"));
  QVERIFY(temperature && clock);
  AnimateLater(clock, 0);
  // click() calls the handler directly, and the timer armed above fires while that handler waits
  // for its answer.
  temperature->click();
  QVERIFY(console.WaitFor([&] { return unit.Commands().size() >= 2; }, 10000));
  // 49 belongs to the button clicked directly and 4E to the one that had to wait.
  QCOMPARE(unit.Commands(), (Codes{"49", "4E"}));
  // Deleting a child takes it off its parent's list, so the console won't delete it again. If a
  // check fails earlier, the console still owns the window and destroys it.
  delete window;
}

// Here the two presses come from different windows, so the waiting must hold across windows and
// not just within one.
void ZelvanDlgPressTest::OutputWindowPressDuringAParameterWriteRunsAfterIt() {
  OpenOnUnit open;
  QVERIFY(open.Open());
  RecordingUnit& unit = open.unit;
  ConsoleHarness& console = open.console;
  auto* parameters = new ParameterSetDlg(console.Console(), &console);
  auto* output = new OutPutControlDlg(console.Console(), &console);
  // The casts give both pointers one type, which the braced list needs.
  for (QDialog* window : {static_cast<QDialog*>(parameters), static_cast<QDialog*>(output)}) {
    window->setModal(false);
    window->show();
  }
  AnimateLater(output->findChild<QPushButton*>(QStringLiteral("1155")), 0);
  parameters->findChild<QPushButton*>(QStringLiteral("5"))->click();
  QVERIFY(console.WaitFor([&] { return unit.Commands().size() >= 2; }, 10000));
  // The parameter write goes out first although the output button's timer was armed before it.
  QCOMPARE(unit.Commands(), (Codes{"49", "45"}));
  delete output;
  delete parameters;
}

QTEST_MAIN(ZelvanDlgPressTest)
#include "ZelvanDlgPressTest.moc"
