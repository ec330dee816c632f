// The console while the poll thread runs: buttons that start transactions
// of their own, and closing the console in the middle of polling.
#include <atomic>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "support/SimProcess.h"
#include "support/ConsoleHarness.h"
#include "support/SteppedLineClock.h"
#include "protocol/ParseResult.h"
#include "transaction/AttemptSubscriber.h"
#include "transaction/CommProtocol.h"
#include "console/ConsoleCore.h"

using harness::ConsoleHarness;
using zelvan::e2e::SimProcess;
using zelvan::test::SteppedLineClock;

namespace {

// Counts transactions as the line worker ends them.
class TransactionCount final : public zelvan::AttemptSubscriber {
 public:
  void OnAttempt(const zelvan::AttemptRecord& r) override {
    if (r.result == zelvan::ParseResult::kOk || r.attempt == zelvan::kMaxAttempts) ++ended_;
  }
  int Ended() const { return ended_.load(); }

 private:
  std::atomic<int> ended_{0};
};

}  // namespace

class ZelvanDlgPollTest : public QObject {
  Q_OBJECT

 private slots:
  void SendWhilePollingNeitherDeadlocksNorLosesCounts();
  void ClosingWhilePollingEndsCleanly();
  void UnitHangingUpStopsPollingAndReleasesThePort();
  void StoppingFastPollingOfAnInstantUnitEndsWithinOneTransaction();
  void AJabberingLineStillClosesAtThePortButton();
};

void ZelvanDlgPollTest::SendWhilePollingNeitherDeadlocksNorLosesCounts() {
  // About a third of the answers dropped, so failures and retries are part of it.
  SimProcess sim({"--steady", "--drop", "0.3", "--seed", "7"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  // The 0x50 command, which the poll cycle never sends.
  console.Get<QComboBox>(ZelvanDlg::kCommandBox)->setCurrentIndex(8);
  for (int press = 0; press < 3; ++press) {
    // Each press waits for the poll thread's transaction at the gate while
    // serving its display calls, then runs its own.
    QVERIFY(console.Click(ZelvanDlg::kSendButton));
    QVERIFY(console.Console().PollingActive());
  }
  console.StopPollingAndSettle();

  const zelvan::CommStats stats = console.Console().StatsSnapshot();
  QCOMPARE(stats.sentCount, stats.answeredCount + stats.failureCount);
  const auto shown = console.ShownCounts();
  QCOMPARE(shown.sent, long(stats.sentCount));
  QCOMPARE(shown.answered, long(stats.answeredCount));
  QCOMPARE(shown.failures, long(stats.failureCount));
  const QString sent = console.EditText(ZelvanDlg::kSendLog);
  QVERIFY2(sent.contains(QStringLiteral("Tx:7e 21 01 60 50")), qPrintable(sent));
  QVERIFY(sent.contains(QStringLiteral("Tx:7e 21 01 60 42")));
}

void ZelvanDlgPollTest::ClosingWhilePollingEndsCleanly() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  const QString port = QString::fromStdString(sim.PortPath());
  auto console = std::make_unique<ConsoleHarness>();
  console->show();
  QVERIFY(console->OpenPortOn(port));
  QVERIFY(console->Click(ZelvanDlg::kStatusQuery));
  QVERIFY(console->Click(ZelvanDlg::kAlarmQuery));
  QVERIFY(console->Click(ZelvanDlg::kPollButton));
  QVERIFY(console->WaitFor(
      [&] { return !console->EditText(ZelvanDlg::kReceiveLog).isEmpty(); }, 10000));

  console->close();
  QVERIFY(!console->isVisible());
  QPointer<DataMonitDlg> data = console->DataWindow();
  console.reset();  // stops the poll thread mid-cycle, closes the port
  QVERIFY(data.isNull());

  // The port was let go: a new console opens it at once.
  ConsoleHarness next;
  QVERIFY(next.OpenPortOn(port));
}

void ZelvanDlgPollTest::UnitHangingUpStopsPollingAndReleasesThePort() {
  SimProcess sim({"--steady", "--hangup-after", "4"});
  QVERIFY(sim.Started());
  SteppedLineClock clock;
  ConsoleHarness console(&clock);
  console.show();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  QVERIFY(console.WaitFor(
      [&] { return console.Get<QLabel>(ZelvanDlg::kPortStatus)->text() == QStringLiteral("串口已断开！"); },
      20000));

  QVERIFY(!console.Console().PortOpen());
  QVERIFY(console.WaitFor([&] { return !console.Console().PollingActive(); }, 100));
  QCOMPARE(console.Button(ZelvanDlg::kPortButton)->text(), QStringLiteral("打开串口"));
  QCOMPARE(console.Button(ZelvanDlg::kPollButton)->text(), QStringLiteral("自动读取实时数据"));
  QVERIFY(!console.Button(ZelvanDlg::kPollButton)->isEnabled());
  QVERIFY(console.Get<QComboBox>(ZelvanDlg::kPortBox)->isEnabled());
  const QString record = console.EditText(ZelvanDlg::kFailRecord);
  QCOMPARE(record.count(QStringLiteral("Lost(")), 1);
  QVERIFY2(record.contains(QString::fromStdString("Lost(" + sim.PortPath() + "):(")), qPrintable(record));

  // Nothing more goes out on the dead line, and the counts still add up:
  // nothing waits on the clock for an answer or its turn, every wait held
  // from here stepped over, and the line worker runs out of work.
  const zelvan::CommStats before = console.Console().StatsSnapshot();
  clock.Hold();
  QVERIFY(console.StepUntilIdle(clock));
  QCOMPARE(clock.HeldWaits(), 0);
  const zelvan::CommStats after = console.Console().StatsSnapshot();
  QCOMPARE(after.sentCount, before.sentCount);
  QCOMPARE(after.sentCount, after.answeredCount + after.failureCount);
}

// The unit answers at once (no --pace), as a USB adapter or a network serial
// server nearly does: thousands of transactions a second, every one
// reported to the window. The stop click comes through the event loop like
// the window system's, and polling ends with the transaction under way.
void ZelvanDlgPollTest::StoppingFastPollingOfAnInstantUnitEndsWithinOneTransaction() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  TransactionCount count;  // outlives the console, whose worker reports to it
  ConsoleHarness console;
  console.show();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  console.Get<QCheckBox>(ZelvanDlg::kFastMode)->setChecked(true);
  console.Console().Subscribe(count);
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  QVERIFY(console.WaitFor([&] { return count.Ended() >= 2000; }, 120000));

  QPushButton* poll = console.Button(ZelvanDlg::kPollButton);
  int atStop = -1;
  // After the console's own handler: polling has been told to stop.
  connect(poll, &QPushButton::clicked, &console, [&] { atStop = count.Ended(); });
  QTimer::singleShot(0, poll, &QPushButton::click);
  QVERIFY(console.WaitFor([&] { return atStop >= 0 && !console.Console().PollingActive(); }, 60000));
  console.Console().Drain();
  QVERIFY2(count.Ended() - atStop <= 1, qPrintable(QStringLiteral("%1 after the stop").arg(count.Ended() - atStop)));
  QCOMPARE(poll->text(), QStringLiteral("自动读取实时数据"));

  // Once shown, the window holds the line's last word.
  console.ServeLine();
  const zelvan::CommStats stats = console.Console().StatsSnapshot();
  QCOMPARE(console.ShownCounts().sent, long(stats.sentCount));
  QCOMPARE(console.ShownCounts().answered, long(stats.answeredCount));
}

// A unit that writes without pause and never answers, polled fast and with
// the fixed wait: the window keeps serving its own events while the line
// floods, and 关闭串口, clicked as the window system would, lets the port go
// (polling goes on, as after any close by hand).
void ZelvanDlgPollTest::AJabberingLineStillClosesAtThePortButton() {
  SimProcess sim({"--jabber", "--drop", "1"});
  QVERIFY(sim.Started());
  for (const bool fast : {true, false}) {
    ConsoleHarness console;
    console.show();
    QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
    console.Get<QCheckBox>(ZelvanDlg::kFastMode)->setChecked(fast);
    QVERIFY(console.Click(ZelvanDlg::kPollButton));
    // Reading the flood: fast mode drops it before its retries.
    const QString sign = fast ? QStringLiteral("Drop:") : QStringLiteral("Tx:");
    const int log = fast ? ZelvanDlg::kReceiveLog : ZelvanDlg::kSendLog;
    QVERIFY(console.WaitFor([&] { return console.EditText(log).contains(sign); }, 20000));
    bool served = false;
    QTimer::singleShot(0, &console, [&] { served = true; });
    QVERIFY(console.WaitFor([&] { return served; }, 10000));

    QPushButton* port = console.Button(ZelvanDlg::kPortButton);
    QCOMPARE(port->text(), QStringLiteral("关闭串口"));
    QTimer::singleShot(0, port, &QPushButton::click);
    QVERIFY2(console.WaitFor([&] { return !console.Console().PortOpen(); }, 10000), fast ? "fast" : "fixed");
    QVERIFY(console.WaitFor([&] { return port->text() == QStringLiteral("打开串口"); }, 10000));
  }
}

QTEST_MAIN(ZelvanDlgPollTest)
#include "ZelvanDlgPollTest.moc"
