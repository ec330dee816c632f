// The port group's 断线重连 box: a unit that hangs up and comes back under
// the same name. The name is a symbolic link; the first simulator hangs up
// and exits, taking its link along, and a second makes the link again to a
// pseudo-terminal of its own, as a replugged adapter comes back.
#include <string>

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "console/ConsoleCore.h"
#include "support/SimProcess.h"
#include "support/ConsoleHarness.h"
#include "support/SteppedLineClock.h"

using harness::ConsoleHarness;
using zelvan::e2e::SimProcess;
using zelvan::test::SteppedLineClock;

namespace {

constexpr int kWaitMs = 20000;
const QString kAway = QStringLiteral("串口已断开，等待重连…");

QString LinkName(const char* what) {
  return QStringLiteral("/tmp/zelvan-win-%1-%2").arg(QLatin1String(what)).arg(getpid());
}

// The requests a simulator run with --trace received.
long Requests(const std::string& trace) {
  long n = 0;
  for (size_t at = trace.find("rx "); at != std::string::npos; at = trace.find("rx ", at + 1)) ++n;
  return n;
}

// The fail record's Lost(...) and Back(...) lines, their times cut off.
QStringList LossesAndReturns(const QString& record) {
  QStringList out;
  for (const QString& line : record.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("Lost(")) || line.startsWith(QStringLiteral("Back(")))
      out << line.left(line.indexOf(QStringLiteral("):")) + 1);
  }
  return out;
}

bool StatusIs(const ConsoleHarness& console, const QString& text) {
  return ConsoleHarness::WaitFor([&] { return console.Get<QLabel>(ZelvanDlg::kPortStatus)->text() == text; },
                                 kWaitMs);
}

}  // namespace

class ZelvanDlgReconnectTest : public QObject {
  Q_OBJECT

 private slots:
  void ATickedConsolePollsOnAcrossAPortThatGoesAndComesBack();
  void GivingUpWhileAwayLeavesThePortClosed_data();
  void GivingUpWhileAwayLeavesThePortClosed();
};

void ZelvanDlgReconnectTest::ATickedConsolePollsOnAcrossAPortThatGoesAndComesBack() {
  const QString name = LinkName("back");
  SimProcess first({"--steady", "--trace", "--link", name.toStdString(), "--hangup-after", "4"});
  QVERIFY(first.Started());
  SteppedLineClock clock;
  ConsoleHarness console(&clock);
  console.show();
  console.Get<QCheckBox>(ZelvanDlg::kReconnect)->click();
  QVERIFY(console.OpenPortOn(name));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));

  QVERIFY(StatusIs(console, kAway));
  // Still shown as open, polling with its place kept; nothing to send with.
  QCOMPARE(console.Button(ZelvanDlg::kPortButton)->text(), QStringLiteral("关闭串口"));
  QCOMPARE(console.Button(ZelvanDlg::kPollButton)->text(), QStringLiteral("停止读取实时数据"));
  QVERIFY(console.Button(ZelvanDlg::kPollButton)->isEnabled());
  QVERIFY(!console.Button(ZelvanDlg::kSendButton)->isEnabled());
  QVERIFY(!console.Get<QComboBox>(ZelvanDlg::kPortBox)->isEnabled());
  QVERIFY(console.Console().PollingActive());
  first.Stop();  // gone by itself after its hang-up, its link with it
  const long firstRequests = Requests(first.TakeStderr());
  const zelvan::CommStats away = console.Console().StatsSnapshot();
  QCOMPARE(long(away.sentCount), firstRequests);
  QCOMPARE(away.answeredCount, 4u);

  // Tries of the port come and go, nothing is sent or counted: the waits
  // between them stepped over, two tries fail and a third waits.
  clock.Hold();
  for (int tries = 0; tries < 2; ++tries) {
    QVERIFY(console.WaitFor([&] { return clock.Holding() > 0; }, kWaitMs));
    clock.Step();
  }
  QVERIFY(console.WaitFor([&] { return clock.Holding() > 0; }, kWaitMs));
  QVERIFY(console.Console().Away());
  QCOMPARE(console.Console().StatsSnapshot().sentCount, away.sentCount);
  QVERIFY(console.WaitFor([&] { return console.ShownCounts().sent == long(away.sentCount); }, kWaitMs));
  QCOMPARE(console.ShownCounts().sent, long(away.sentCount));
  clock.Release();

  SimProcess second({"--steady", "--trace", "--link", name.toStdString()});
  QVERIFY(second.Started());
  QVERIFY(StatusIs(console, QStringLiteral("串口已经被打开！")));
  QVERIFY(console.Button(ZelvanDlg::kSendButton)->isEnabled());
  QVERIFY(console.WaitFor([&] { return console.Console().StatsSnapshot().answeredCount >= away.answeredCount + 6; },
                          kWaitMs));
  console.StopPollingAndSettle();

  const zelvan::CommStats end = console.Console().StatsSnapshot();
  QCOMPARE(end.failureCount, 0u);
  QCOMPARE(end.sentCount, end.answeredCount);
  QCOMPARE(end.sentCount, away.sentCount + Requests(second.TakeStderr()));
  QCOMPARE(LossesAndReturns(console.EditText(ZelvanDlg::kFailRecord)),
           (QStringList{"Lost(" + name + ")", "Back(" + name + ")"}));
  QVERIFY(console.SeenWindows().empty());  // no 串口已断开！ or any other box
}

void ZelvanDlgReconnectTest::GivingUpWhileAwayLeavesThePortClosed_data() {
  QTest::addColumn<int>("gesture");  // 0: untick the box, 1: press 关闭串口
  QTest::addColumn<QString>("status");
  QTest::newRow("box unticked") << 0 << QStringLiteral("串口已断开！");
  QTest::newRow("port closed by hand") << 1 << QStringLiteral("串口已经被关闭！");
}

void ZelvanDlgReconnectTest::GivingUpWhileAwayLeavesThePortClosed() {
  QFETCH(int, gesture);
  QFETCH(QString, status);
  const QString name = LinkName("gone");
  SimProcess first({"--steady", "--link", name.toStdString(), "--hangup-after", "2"});
  QVERIFY(first.Started());
  SteppedLineClock clock;
  ConsoleHarness console(&clock);
  console.show();
  auto* box = console.Get<QCheckBox>(ZelvanDlg::kReconnect);
  box->click();
  QVERIFY(console.OpenPortOn(name));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  QVERIFY(StatusIs(console, kAway));
  first.Stop();  // gone by itself after its hang-up, its link with it

  if (gesture == 0) box->click();
  else QVERIFY(console.Click(ZelvanDlg::kPortButton));
  QVERIFY(StatusIs(console, status));
  QCOMPARE(console.Button(ZelvanDlg::kPortButton)->text(), QStringLiteral("打开串口"));
  QVERIFY(console.Get<QComboBox>(ZelvanDlg::kPortBox)->isEnabled());
  QCOMPARE(box->isChecked(), gesture == 1);  // closing by hand leaves the box as it was

  // The port is there again, and nothing opens it, however long: every
  // wait for a try's time stepped over, the line worker runs out of work.
  clock.Hold();
  SimProcess second({"--steady", "--link", name.toStdString()});
  QVERIFY(second.Started());
  QVERIFY(console.StepUntilIdle(clock));
  QVERIFY(!console.Console().PortOpen());
  QVERIFY(!console.Console().Away());
  QCOMPARE(LossesAndReturns(console.EditText(ZelvanDlg::kFailRecord)), QStringList{"Lost(" + name + ")"});
  if (gesture == 0) {
    QVERIFY(!console.Console().PollingActive());
    QCOMPARE(console.Button(ZelvanDlg::kPollButton)->text(), QStringLiteral("自动读取实时数据"));
  }
  QVERIFY(console.SeenWindows().empty());
}

QTEST_MAIN(ZelvanDlgReconnectTest)
#include "ZelvanDlgReconnectTest.moc"
