// The port group's 监听 box: the console on the simulator's tap while a
// real master (zelvan-cli poll) drives the simulator. Listening, nothing
// that would send can be pressed, whatever is heard; the logs, the counts
// and the records fill from the other master's exchanges; the tap shows
// nothing was ever written to it.
#include <string>

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "console/ConsoleCore.h"
#include "support/CliProcess.h"
#include "support/SimProcess.h"
#include "support/ConsoleHarness.h"

using harness::ConsoleHarness;
using zelvan::e2e::CliResult;
using zelvan::e2e::RunCli;
using zelvan::e2e::SimProcess;

namespace {

constexpr int kWaitMs = 20000;

// Everything that would put a byte on the line.
constexpr int kSenders[] = {ZelvanDlg::kSendButton,   ZelvanDlg::kPollButton,    ZelvanDlg::kReadParameters,
                            ZelvanDlg::kParameterSet, ZelvanDlg::kVersionInfo,   ZelvanDlg::kOutputControl,
                            ZelvanDlg::kPlanButton};

QString SenderEnabled(const ConsoleHarness& console) {
  for (const int id : kSenders) {
    if (console.Control(id)->isEnabled()) return console.Control(id)->objectName();
  }
  return {};
}

}  // namespace

class ZelvanDlgListenTest : public QObject {
  Q_OBJECT

 private slots:
  void ListeningFillsTheConsoleFromAnotherMasterAndNothingCanSend();
  void UntickedTheBoxTheConsoleIsTheMasterAgain();
};

void ZelvanDlgListenTest::ListeningFillsTheConsoleFromAnotherMasterAndNothingCanSend() {
  const std::string tap = "/tmp/zelvan-win-tap-" + std::to_string(getpid());
  SimProcess sim({"--steady", "--trace", "--drop", "0.2", "--seed", "4", "--tap", tap});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  auto* listen = console.Get<QCheckBox>(ZelvanDlg::kListen);
  QVERIFY(listen != nullptr);
  listen->click();
  QVERIFY(console.OpenPortOn(QString::fromStdString(tap)));
  QVERIFY(console.Console().Listening());
  QCOMPARE(SenderEnabled(console), QString());
  QVERIFY(!listen->isEnabled());  // the port's settings stay put while it is open
  QVERIFY(console.Button(ZelvanDlg::kStatusQuery)->isEnabled());  // a window that only shows

  const CliResult master = RunCli({"--port", sim.PortPath(), "--fast", "poll", "--cycles", "2"}, kWaitMs);
  QVERIFY(master.finished);
  // Every request the master made is heard, answered or not.
  const auto heardAll = [&] { return console.Console().StatsSnapshot().sentCount >= 12; };
  QVERIFY(ConsoleHarness::WaitFor(heardAll, kWaitMs));
  QVERIFY(ConsoleHarness::WaitFor([&] { return console.ShownCounts().answered >= 12; }, kWaitMs));
  QCOMPARE(SenderEnabled(console), QString());  // heard answers enable nothing
  QVERIFY(console.EditText(ZelvanDlg::kSendLog).contains(QStringLiteral("Heard Tx:7e 21 01 60 42")));
  QVERIFY(console.EditText(ZelvanDlg::kReceiveLog).contains(QStringLiteral("Heard Rx:7e")));
  QVERIFY(!console.EditText(ZelvanDlg::kSendLog).contains(QStringLiteral("\nTx:")));
  QCOMPARE(console.Console().Snapshot().data.indoorTemp, int16_t{253});
  QCOMPARE(console.Console().RefusedWrites(), 0);

  QVERIFY(console.Click(ZelvanDlg::kPortButton));  // closed: listening ends with it
  QVERIFY(!console.Console().Listening());
  QVERIFY(listen->isEnabled());
  sim.Stop();
  const std::string trace = sim.TakeStderr();
  QVERIFY2(trace.find("-- tap: listeners wrote 0 bytes") != std::string::npos, trace.c_str());
}

void ZelvanDlgListenTest::UntickedTheBoxTheConsoleIsTheMasterAgain() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  auto* listen = console.Get<QCheckBox>(ZelvanDlg::kListen);
  listen->click();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QCOMPARE(SenderEnabled(console), QString());
  QVERIFY(console.Click(ZelvanDlg::kPortButton));
  listen->click();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(!console.Console().Listening());
  QVERIFY(console.Button(ZelvanDlg::kSendButton)->isEnabled());
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QCOMPARE(console.Console().StatsSnapshot().answeredCount, 1u);
}

QTEST_MAIN(ZelvanDlgListenTest)
#include "ZelvanDlgListenTest.moc"
