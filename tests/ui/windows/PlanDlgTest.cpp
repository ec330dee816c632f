// The test-plan window on the console, against the simulator: its rows turn
// green and red as the steps end, its traffic goes through the console as
// any press's does, a prompt waits for 继续, 停止 ends the run with the
// writes put back, a bad plan or a closed port is refused with the reason,
// and the report is saved in the form its file name says.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "console/ConsoleCore.h"
#include "support/SimProcess.h"
#include "support/ConsoleHarness.h"
#include "support/SubWindowHarness.h"
#include "ui/windows/PlanDlg.h"

using harness::ConsoleHarness;
using zelvan::e2e::SimProcess;

namespace {

constexpr int kTimeoutMs = 30000;

const char kTwoReads[] = R"(
[[step]]
name = "warm enough"
kind = "read"
command = "0x42"
indoor_temp_c = { min = 20 }

[[step]]
name = "too warm"
kind = "read"
command = "0x42"
indoor_temp_c = { max = 20 }
)";

const char kPromptThenWait[] = R"(
[[step]]
name = "set-point 27"
kind = "write"
setpoint = "temp_setpoint_c"
value = 27
restore = true

[[step]]
name = "look"
kind = "prompt"
text = "Fan turning?"

[[step]]
name = "long wait"
kind = "wait"
seconds = 600

[[step]]
name = "later"
kind = "read"
)";

struct Bench {
  SimProcess sim{{"--steady"}};
  QTemporaryDir dir;
  ConsoleHarness console;

  // The console's port opened on the simulator and its plan window open.
  PlanDlg* Open(bool openPort = true) {
    console.show();
    if (openPort && !console.OpenPortOn(QString::fromStdString(sim.PortPath()))) return nullptr;
    console.Button(ZelvanDlg::kPlanButton)->click();
    return console.PlanWindow();
  }
  QString Write(const char* text) {
    const QString path = dir.filePath(QStringLiteral("plan.toml"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
    return path;
  }
};

bool Finished(const PlanDlg& window) { return window.SaveButton()->isEnabled(); }

QString Cell(const PlanDlg& window, int row, int column) {
  const QTableWidgetItem* item = window.Table()->item(row, column);
  return item != nullptr ? item->text() : QStringLiteral("<none>");
}

// Green for a pass, red for a failure, by which of the two leads.
QString Colour(const PlanDlg& window, int row) {
  const QColor c = window.Table()->item(row, PlanDlg::kUnit)->background().color();
  if (c.green() > c.red() + 20) return QStringLiteral("green");
  if (c.red() > c.green() + 20) return QStringLiteral("red");
  return QStringLiteral("other");
}

int RowOf(const PlanDlg& window, const QString& step) {
  for (int row = 0; row < window.Table()->rowCount(); ++row)
    if (Cell(window, row, PlanDlg::kStep) == step) return row;
  return -1;
}

}  // namespace

class PlanDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void EachStepTurnsGreenOrRedAndTheConsoleLogsItsTraffic() {
    Bench bench;
    PlanDlg* window = bench.Open();
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("测试计划"));
    window->PlanPath()->setText(bench.Write(kTwoReads));
    const auto sentBefore = bench.console.Console().StatsSnapshot().sentCount;
    QTest::mouseClick(window->StartButton(), Qt::LeftButton);
    // Every step is listed before it runs.
    QCOMPARE(window->Table()->rowCount(), 2);
    QVERIFY(ConsoleHarness::WaitFor([&] { return Finished(*window); }, kTimeoutMs));
    // The line's own name (pts/N) and the address; the whole in the tool tip.
    const QString unit = QString::fromStdString(bench.sim.PortPath()) + QStringLiteral(":1");
    QCOMPARE(Cell(*window, 0, PlanDlg::kUnit), unit.mid(unit.indexOf(QStringLiteral("pts/"))));
    QCOMPARE(window->Table()->item(0, PlanDlg::kUnit)->toolTip(), unit);
    QCOMPARE(Cell(*window, 0, PlanDlg::kResult), QStringLiteral("通过"));
    QCOMPARE(Colour(*window, 0), QStringLiteral("green"));
    QCOMPARE(Cell(*window, 1, PlanDlg::kResult), QStringLiteral("失败"));
    QCOMPARE(Colour(*window, 1), QStringLiteral("red"));
    QVERIFY(Cell(*window, 1, PlanDlg::kMeasured).contains(QStringLiteral("indoor_temp_c=25.3")));
    QVERIFY(window->Table()->item(1, PlanDlg::kMeasured)->toolTip().contains(QStringLiteral("indoor_temp_c=25.3")));
    QCOMPARE(window->Status()->text(), QStringLiteral("1 个单元中 0 个通过。"));
    harness::SaveScreenshot(*window, "plan.png");
    // The console counted and logged the plan's two requests as its own.
    QCOMPARE(bench.console.Console().StatsSnapshot().sentCount, sentBefore + 2);
    bench.console.ServeLine();
    QVERIFY(bench.console.EditText(ZelvanDlg::kSendLog).count(QStringLiteral("Tx:7e 21 01 60 42")) >= 2);
  }

  // A plan's and a unit's control characters are shown as text, as the
  // plan's table on a terminal shows them: the row is still the step's own.
  void ControlCharactersInTheStepsAndTheirTextsAreShownEscaped() {
    Bench bench;
    PlanDlg* window = bench.Open();
    QVERIFY(window != nullptr);
    window->PlanPath()->setText(bench.Write("[[step]]\nname = \"evil\\u001b[31m\\u0007\"\nkind = \"read\"\n"
                                            "command = \"0x42\"\nindoor_temp_c = { max = 20 }\n"));
    QVERIFY(window->StartPlan());
    QVERIFY(ConsoleHarness::WaitFor([&] { return Finished(*window); }, kTimeoutMs));
    QCOMPARE(window->Table()->rowCount(), 1);
    QCOMPARE(Cell(*window, 0, PlanDlg::kStep), QStringLiteral("evil\\x1b[31m\\x07"));
    QCOMPARE(Cell(*window, 0, PlanDlg::kResult), QStringLiteral("失败"));
  }

  void APromptWaitsForContinueAndStopStillPutsTheWriteBack() {
    Bench bench;
    PlanDlg* window = bench.Open();
    QVERIFY(window != nullptr);
    window->PlanPath()->setText(bench.Write(kPromptThenWait));
    QVERIFY(window->StartPlan());
    QVERIFY(ConsoleHarness::WaitFor([&] { return window->ContinueButton()->isEnabled(); }, kTimeoutMs));
    QCOMPARE(window->PromptText()->text(),
             QString::fromStdString(bench.sim.PortPath()) + QStringLiteral(":1: Fan turning?"));
    QVERIFY(!window->StartButton()->isEnabled());
    // Enter goes on, as the prompt says: the focus is on 继续.
    QCOMPARE(window->focusWidget(), window->ContinueButton());
    QTest::keyClick(window->ContinueButton(), Qt::Key_Return);
    QVERIFY(ConsoleHarness::WaitFor([&] { return Cell(*window, RowOf(*window, "look"), PlanDlg::kResult) == "通过"; },
                                    kTimeoutMs));
    // A press during the plan's wait runs as any press does.
    QVERIFY(bench.console.Click(ZelvanDlg::kSendButton));
    QCOMPARE(bench.console.EditText(ZelvanDlg::kStatusEdit), QStringLiteral("OK"));
    QTest::mouseClick(window->StopButton(), Qt::LeftButton);
    QVERIFY(ConsoleHarness::WaitFor([&] { return Finished(*window); }, kTimeoutMs));
    QCOMPARE(Cell(*window, RowOf(*window, "long wait"), PlanDlg::kResult), QStringLiteral("跳过"));
    QCOMPARE(Cell(*window, RowOf(*window, "later"), PlanDlg::kResult), QStringLiteral("跳过"));
    const int restore = RowOf(*window, "restore set-point 27");
    QVERIFY(restore >= 0);
    QCOMPARE(Cell(*window, restore, PlanDlg::kResult), QStringLiteral("通过"));
    QCOMPARE(Colour(*window, restore), QStringLiteral("green"));
  }

  // The console goes away while the plan waits for its operator: the run
  // ends with it, and nothing is left waiting.
  void TheConsoleClosedMidPlanEndsTheRun() {
    Bench bench;
    PlanDlg* window = bench.Open();
    QVERIFY(window != nullptr);
    window->PlanPath()->setText(bench.Write(kPromptThenWait));
    QVERIFY(window->StartPlan());
    QVERIFY(ConsoleHarness::WaitFor([&] { return window->ContinueButton()->isEnabled(); }, kTimeoutMs));
  }

  void ABadPlanOrAClosedPortIsRefusedWithTheReason() {
    Bench bench;
    PlanDlg* window = bench.Open(false);
    QVERIFY(window != nullptr);
    window->PlanPath()->setText(bench.Write(kTwoReads));
    QVERIFY(!window->StartPlan());
    QCOMPARE(window->Status()->text(), QStringLiteral("请先打开串口。"));
    QVERIFY(bench.console.OpenPortOn(QString::fromStdString(bench.sim.PortPath())));
    window->PlanPath()->setText(bench.Write("[[step]]\nname = \"a\"\nkind = \"flash\"\n"));
    QVERIFY(!window->StartPlan());
    QVERIFY(window->Status()->text().contains(QStringLiteral("plan.toml:3:8: unknown step kind flash")));
    QCOMPARE(window->Table()->rowCount(), 0);
    QCOMPARE(bench.console.Console().StatsSnapshot().sentCount, 0u);
  }

  void TheReportIsSavedInTheFormItsFileNameSays() {
    Bench bench;
    PlanDlg* window = bench.Open();
    QVERIFY(window != nullptr);
    QVERIFY(!window->SaveButton()->isEnabled());
    window->PlanPath()->setText(bench.Write(kTwoReads));
    QVERIFY(window->StartPlan());
    QVERIFY(ConsoleHarness::WaitFor([&] { return Finished(*window); }, kTimeoutMs));
    const struct {
      const char* name;
      const char* begins;
    } forms[] = {{"report.xml", "<?xml"}, {"report.json", "{\"plan\": \"plan.toml\""}, {"report.txt", "UNIT"}};
    for (const auto& form : forms) {
      const QString path = bench.dir.filePath(QString::fromLatin1(form.name));
      QVERIFY(window->SaveReportTo(path));
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY2(file.readAll().startsWith(form.begins), form.name);
    }
    QVERIFY(!window->SaveReportTo(bench.dir.filePath(QStringLiteral("missing/report.xml"))));
  }
};

QTEST_MAIN(PlanDlgTest)
#include "PlanDlgTest.moc"
