// The console window: its start state, keyboard order, enabling across the
// port's states, the failed open, the logs' buttons, the About box, the
// sub-window buttons, and transactions against the simulated unit.
#include <memory>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/console/AboutDlg.h"
#include "support/SimProcess.h"
#include "protocol/CommandSet.h"
#include "support/ConsoleHarness.h"
#include "support/SubWindowHarness.h"
#include "console/ConsoleCore.h"
#include "ui/windows/ParameterSetDlg.h"

using harness::ConsoleHarness;
using zelvan::e2e::SimProcess;

namespace {

// Nineteen spaces, not an empty string: the port status label must show exactly this before any
// open and still after a failed one.
const QString kBlankStatus = QString(19, QLatin1Char(' '));

// Every control of the enabling table, with its state in one row.
struct Expected {
  int id;
  bool enabled;
  const char* text = nullptr;  // nullptr: text not checked
};

// The QVERIFY2 and QCOMPARE macros return from the function they stand in when they fail. Here
// that is this helper, so the first bad row ends the table's check and marks the test failed,
// while the calling test runs on to its next statement.
void CheckControls(const ConsoleHarness& console, std::initializer_list<Expected> rows) {
  for (const Expected& row : rows) {
    QWidget* widget = console.Control(row.id);
    QVERIFY2(widget != nullptr, qPrintable(QString::number(row.id)));
    QVERIFY2(widget->isEnabled() == row.enabled, qPrintable(QStringLiteral("control %1").arg(row.id)));
    if (row.text == nullptr) continue;
    // Stays empty for a widget that is neither a push button nor a label. A row for a combo box,
    // date box or edit must therefore leave its text out, or it would be compared with an empty
    // string.
    QString text;
    if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    QCOMPARE(text, QString::fromUtf8(row.text));
  }
}

// Reads the items of the drop-down list in order, whatever the box's edit field shows at the
// moment.
QStringList ComboItems(const ConsoleHarness& console, int id) {
  QStringList items;
  auto* box = console.Get<QComboBox>(id);
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// Counts by the start of the line, so a longer start narrows the count: "Tx:" counts each request
// logged, "Tx:7e 21 01 60 51" just those with 51 as the fifth byte. An empty log splits into one
// empty line, which matches neither and gives 0.
int CountLines(const QString& text, const QString& start) {
  int count = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) count += line.startsWith(start) ? 1 : 0;
  return count;
}

}  // namespace

// Qt Test runs the private slots as tests in the order declared, and a slot ending in _data
// supplies the rows for the test of the same name. Each test builds its own ConsoleHarness, and
// its own simulator where it needs a unit, so none depends on what an earlier one left behind.
class ZelvanDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsWithTheTemplateDefaults();
  void KeyboardOrderFollowsTheTemplate();
  void LabelsAreBuddiesOfTheirBoxes();
  void FailedOpenShowsTheReasonAndStaysClosed();
  void EnablingFollowsOpenPollCloseAndReopen();
  void ClearEmptiesOnlyItsOwnLog_data();
  void ClearEmptiesOnlyItsOwnLog();
  void SaveWritesTheLogAsUtf8();
  void AboutOpensFromTheMenuAndF1AndCloses();
  void EnterClosesUnlessAButtonOrLogHasFocus_data();
  void EnterClosesUnlessAButtonOrLogHasFocus();
  void AKeyThatClosesTheConsoleAsksFirstWhilePolling_data();
  void AKeyThatClosesTheConsoleAsksFirstWhilePolling();
  void SubWindowButtonsKeepOneWindowEach();
  void ModalWindowsOpenAndClose();
  void TransactionFillsLogsStatisticsAndStatus();
  void ReadParametersReportsTheOutcome_data();
  void ReadParametersReportsTheOutcome();
  void CloseDuringATransactionWaitsForItsEnd();
  void PollCycleReadsTheSixCommandsInOrder();
};

void ZelvanDlgTest::StartsWithTheTemplateDefaults() {
  ConsoleHarness console;
  QCOMPARE(console.windowTitle(), QStringLiteral("NorvikV00_SCI"));
  // No port has been opened, so the controls that need one start disabled: the sub-window buttons,
  // sending, polling and reading parameters. Choosing a port and clearing or saving a log need no
  // port and start enabled.
  CheckControls(console, {{ZelvanDlg::kStatusQuery, false, "状态查询"},
                          {ZelvanDlg::kAlarmQuery, false, "报警查询"},
                          {ZelvanDlg::kParameterSet, false, "参数设置"},
                          {ZelvanDlg::kVersionInfo, false, "版本信息"},
                          {ZelvanDlg::kOutputControl, false, "输出控制"},
                          {ZelvanDlg::kDatePicker, true},
                          {ZelvanDlg::kPortBox, true},
                          {ZelvanDlg::kBaudBox, true},
                          {ZelvanDlg::kPortButton, true, "打开串口"},
                          {ZelvanDlg::kAddressBox, true},
                          {ZelvanDlg::kCommandBox, true},
                          {ZelvanDlg::kSendButton, false, "发送命令"},
                          {ZelvanDlg::kStatusEdit, true},
                          {ZelvanDlg::kPollButton, false, "自动读取实时数据"},
                          {ZelvanDlg::kReadParameters, false, "读取参数和版本"},
                          {ZelvanDlg::kClearSend, true, "清除"},
                          {ZelvanDlg::kSaveSend, true, "保存"},
                          {ZelvanDlg::kClearReceive, true, "清除"},
                          {ZelvanDlg::kSaveReceive, true, "保存"},
                          {ZelvanDlg::kClearStats, true, "统计清零"},
                          {ZelvanDlg::kClearFail, true, "清除"},
                          {ZelvanDlg::kSaveFail, true, "保存"}});
  QCOMPARE(console.Get<QLabel>(ZelvanDlg::kPortStatus)->text(), kBlankStatus);
  QCOMPARE(console.EditText(ZelvanDlg::kPortBox), QStringLiteral("COM1"));
  // Looks at the first nine items alone, so the list may go on after COM9 without failing the
  // test.
  QCOMPARE(ComboItems(console, ZelvanDlg::kPortBox).mid(0, 9),
           QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"}));
  QCOMPARE(console.EditText(ZelvanDlg::kBaudBox), QStringLiteral("9600"));
  QCOMPARE(ComboItems(console, ZelvanDlg::kBaudBox),
           QStringList({"1200", "2400", "4800", "9600", "19200"}));
  QCOMPARE(console.EditText(ZelvanDlg::kAddressBox), QStringLiteral("01"));
  QCOMPARE(ComboItems(console, ZelvanDlg::kAddressBox),
           QStringList({"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "0a", "0b",
                        "0c", "0d", "0e", "0f"}));
  const QStringList commands = ComboItems(console, ZelvanDlg::kCommandBox);
  // Size, first and last item are checked rather than all twelve texts. Item 0 must also be the
  // one selected, since the transaction test sends it without choosing a command.
  QCOMPARE(commands.size(), 12);
  QCOMPARE(commands.front(), QStringLiteral("42  获取模拟量数据（定点数）"));
  QCOMPARE(commands.back(), QStringLiteral("83  获取机组当前状态"));
  QCOMPARE(console.Get<QComboBox>(ZelvanDlg::kCommandBox)->currentIndex(), 0);
  // The four statistics boxes start blank, not at "0". Zeros come with the first statistics shown
  // or with 统计清零, as the transaction test checks.
  for (int id : {ZelvanDlg::kStatusEdit, ZelvanDlg::kSentCount, ZelvanDlg::kAnsweredCount,
                 ZelvanDlg::kFailureCount, ZelvanDlg::kFailureRate, ZelvanDlg::kSendLog,
                 ZelvanDlg::kReceiveLog, ZelvanDlg::kFailRecord}) {
    QCOMPARE(console.EditText(id), QString());
  }
  QCOMPARE(console.Get<QDateEdit>(ZelvanDlg::kDatePicker)->date(), QDate::currentDate());
  QVERIFY(console.Get<QLineEdit>(ZelvanDlg::kStatusEdit)->isReadOnly());
  QVERIFY(console.Get<QPlainTextEdit>(ZelvanDlg::kSendLog)->isReadOnly());
}

void ZelvanDlgTest::KeyboardOrderFollowsTheTemplate() {
  ConsoleHarness console;
  // Tab passes over disabled widgets, and several of these, such as the send and poll buttons,
  // start disabled. Enabling everything lets the walk meet each control in the table.
  for (QWidget* widget : console.findChildren<QWidget*>()) widget->setEnabled(true);
  console.show();
  console.activateWindow();
  // QApplication::focusWidget() returns null while no window of the program is active, and the
  // loop below sends its keys to that widget.
  QVERIFY(QTest::qWaitForWindowActive(&console));
  // Control ids, which are also the widgets' object names, in the order Tab must reach them. It is
  // not plain numeric order: 1018 comes before 1017. The closing 1000 repeats the first entry, so
  // the last step proves that Tab wraps round.
  const int order[] = {1000, 1001, 1002, 1003, 1005, 1006, 1007, 1008, 1009, 1011,
                       1014, 1016, 1018, 1017, 1053, 1054, 1055, 1056, 1091, 1124,
                       1125, 1126, 1127, 1119, 1128, 1129, 1019, 1057, 1058,
                       // the controls beyond the template follow its own, then round again
                       2001, 2008, 2003, 2004, 2002, 2007, 2009, 1000};
  console.Control(order[0])->setFocus(Qt::TabFocusReason);
  // Starts at 1 because order[0] was given the focus directly; each turn presses Tab once and
  // checks where it landed.
  for (size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // toInt() gives 0 for an object name that is not a number, so the loop below climbs from such
    // an inner widget to the first parent with an id of 1000 or more. If there is none it ends at
    // null, which the next check reports.
    QWidget* focus = QApplication::focusWidget();
    // Combo and date boxes take the focus in their inner line edit.
    while (focus != nullptr && focus->objectName().toInt() < 1000) focus = focus->parentWidget();
    QVERIFY(focus != nullptr);
    QCOMPARE(focus->objectName().toInt(), order[i]);
  }
}

void ZelvanDlgTest::LabelsAreBuddiesOfTheirBoxes() {
  ConsoleHarness console;
  const std::pair<const char*, int> buddies[] = {
      {"串口号：", ZelvanDlg::kPortBox},          {"波特率：", ZelvanDlg::kBaudBox},
      {"命令地址：", ZelvanDlg::kAddressBox},     {"命令序号：", ZelvanDlg::kCommandBox},
      {"总发送数", ZelvanDlg::kSentCount},        {"总应答数", ZelvanDlg::kAnsweredCount},
      {"通讯失败统计", ZelvanDlg::kFailureCount}, {"通讯失败概率", ZelvanDlg::kFailureRate}};
  for (const auto& [text, id] : buddies) {
    QLabel* found = nullptr;
    // Finds the label by its exact text, so a reworded label fails as not found before its buddy
    // is looked at.
    for (QLabel* label : console.findChildren<QLabel*>()) {
      if (label->text() == QString::fromUtf8(text)) found = label;
    }
    QVERIFY2(found != nullptr, text);
    QCOMPARE(found->buddy(), console.Control(id));
  }
}

void ZelvanDlgTest::FailedOpenShowsTheReasonAndStaysClosed() {
  ConsoleHarness console;
  QTemporaryDir dir;
  // A name inside a new, empty temporary directory cannot exist, so the open fails the same way on
  // any machine, whatever ports it has.
  console.SetPortName(dir.filePath(QStringLiteral("ttyNone0")));
  QVERIFY(console.Click(ZelvanDlg::kPortButton));
  QCOMPARE(console.SeenWindows().size(), size_t{1});
  const auto& box = console.SeenWindows().front();
  QCOMPARE(box.className, QStringLiteral("QMessageBox"));
  QCOMPARE(box.title, console.windowTitle());
  QCOMPARE(box.text, QStringLiteral("Can't open connection"));
  // The fixed reason comes first and the system's own words follow. Those vary between systems, so
  // beyond the fixed start only the port's name is looked for.
  QVERIFY2(box.informative.startsWith(QStringLiteral("没有这个串口。\n系统的说明：")), qPrintable(box.informative));
  QVERIFY(box.informative.contains(QStringLiteral("ttyNone0")));
  // A failed open must leave the controls as they were at the start: the port and baud rate can
  // still be changed for another try, and what needs a port stays disabled.
  CheckControls(console, {{ZelvanDlg::kPortButton, true, "打开串口"},
                          {ZelvanDlg::kPortBox, true},
                          {ZelvanDlg::kBaudBox, true},
                          {ZelvanDlg::kSendButton, false},
                          {ZelvanDlg::kPollButton, false},
                          {ZelvanDlg::kReadParameters, false},
                          {ZelvanDlg::kParameterSet, false},
                          {ZelvanDlg::kStatusQuery, false}});
  QCOMPARE(console.Get<QLabel>(ZelvanDlg::kPortStatus)->text(), kBlankStatus);
}

void ZelvanDlgTest::EnablingFollowsOpenPollCloseAndReopen() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  CheckControls(console, {{ZelvanDlg::kPortStatus, true, "串口已经被打开！"},
                          {ZelvanDlg::kPortBox, false},        {ZelvanDlg::kBaudBox, false},
                          {ZelvanDlg::kStatusQuery, true},     {ZelvanDlg::kAlarmQuery, true},
                          {ZelvanDlg::kParameterSet, true},    {ZelvanDlg::kVersionInfo, true},
                          {ZelvanDlg::kOutputControl, true},   {ZelvanDlg::kSendButton, true},
                          {ZelvanDlg::kPollButton, true, "自动读取实时数据"},
                          {ZelvanDlg::kReadParameters, true}});

  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  QVERIFY(console.Console().PollingActive());
  // While polling, 读取参数和版本 is disabled, but single commands and the sub-windows stay available.
  CheckControls(console, {{ZelvanDlg::kPollButton, true, "停止读取实时数据"},
                          {ZelvanDlg::kReadParameters, false}, {ZelvanDlg::kSendButton, true},
                          {ZelvanDlg::kParameterSet, true},    {ZelvanDlg::kVersionInfo, true},
                          {ZelvanDlg::kOutputControl, true},   {ZelvanDlg::kStatusQuery, true}});

  // Closing the port leaves polling on; its transactions now fail.
  QVERIFY(console.Click(ZelvanDlg::kPortButton));
  // The poll button is disabled yet keeps its 停止 text, because polling itself is still active and
  // only the port is gone. The text follows the polling, the enabling follows the port.
  CheckControls(console, {{ZelvanDlg::kPortButton, true, "打开串口"},
                          {ZelvanDlg::kPortStatus, true, "串口已经被关闭！"},
                          {ZelvanDlg::kPortBox, true},         {ZelvanDlg::kBaudBox, true},
                          {ZelvanDlg::kPollButton, false, "停止读取实时数据"},
                          {ZelvanDlg::kReadParameters, false}, {ZelvanDlg::kParameterSet, false},
                          {ZelvanDlg::kStatusQuery, false},    {ZelvanDlg::kAlarmQuery, false}});
  QVERIFY(console.Console().PollingActive());
  // Nothing has been sent by hand, so a line in the fail record shows that the poll cycle really
  // goes on with the port closed.
  QVERIFY(console.WaitFor([&] { return !console.EditText(ZelvanDlg::kFailRecord).isEmpty(); }, 10000));

  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  // Polling carries on without another press of its button. Opening the port enables 读取参数和版本 as
  // well, unlike just after the poll button was pressed, when it was disabled.
  CheckControls(console, {{ZelvanDlg::kPollButton, true, "停止读取实时数据"},
                          {ZelvanDlg::kReadParameters, true}, {ZelvanDlg::kSendButton, true},
                          {ZelvanDlg::kStatusQuery, true}});
  // Polling never stopped across the close and reopen, so this press ends it rather than starting
  // it, and the button's text goes back.
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  QVERIFY(!console.Console().PollingActive());
  CheckControls(console, {{ZelvanDlg::kPollButton, true, "自动读取实时数据"},
                          {ZelvanDlg::kReadParameters, true}, {ZelvanDlg::kSendButton, true},
                          {ZelvanDlg::kParameterSet, true},   {ZelvanDlg::kVersionInfo, true},
                          {ZelvanDlg::kOutputControl, true}});
}

void ZelvanDlgTest::ClearEmptiesOnlyItsOwnLog_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<int>("log");
  // The enumerators are cast to int because a value streamed into a row must have exactly the type
  // its column was declared with.
  QTest::newRow("send") << int(ZelvanDlg::kClearSend) << int(ZelvanDlg::kSendLog);
  QTest::newRow("receive") << int(ZelvanDlg::kClearReceive) << int(ZelvanDlg::kReceiveLog);
  QTest::newRow("fail") << int(ZelvanDlg::kClearFail) << int(ZelvanDlg::kFailRecord);
}

void ZelvanDlgTest::ClearEmptiesOnlyItsOwnLog() {
  QFETCH(int, button);
  QFETCH(int, log);
  ConsoleHarness console;
  const int logs[] = {ZelvanDlg::kSendLog, ZelvanDlg::kReceiveLog, ZelvanDlg::kFailRecord};
  // All three logs get a line first, so that one emptied by mistake would show.
  for (int id : logs) console.Get<QPlainTextEdit>(id)->setPlainText(QStringLiteral("line"));
  QVERIFY(console.Click(button));
  // Compares two truths: the log must be empty exactly when it is the one this row's button
  // belongs to. For the "send" row that means true for kSendLog and false for the other two.
  for (int id : logs) QCOMPARE(console.EditText(id).isEmpty(), id == log);
}

void ZelvanDlgTest::SaveWritesTheLogAsUtf8() {
  ConsoleHarness console;
  QTemporaryDir dir;
  // Holds Chinese characters and a line break, so both the encoding and the line ends have to
  // survive the saving.
  const QString text = QStringLiteral("Rx:(14:03:28)\n(没有收到有效数据)");
  console.Get<QPlainTextEdit>(ZelvanDlg::kReceiveLog)->setPlainText(text);
  // Sets the path the save will use in place of one picked in a file dialog, so the click below
  // can run unattended.
  console.SetSavePath(dir.filePath(QStringLiteral("receive.txt")));
  QVERIFY(console.Click(ZelvanDlg::kSaveReceive));
  QFile saved(dir.filePath(QStringLiteral("receive.txt")));
  // Opened without QIODevice::Text, so the bytes are compared as they were written, with no line
  // ends converted on reading.
  QVERIFY(saved.open(QIODevice::ReadOnly));
  QCOMPARE(QString::fromUtf8(saved.readAll()), text);
  QVERIFY(console.SeenWindows().empty());

  // A file that cannot be written is said so, not passed over.
  QVERIFY(!console.SaveLogTo(ZelvanDlg::kReceiveLog, dir.filePath(QStringLiteral("no/such/dir.txt"))));
  QCOMPARE(console.SeenWindows().size(), size_t{1});
  QCOMPARE(console.SeenWindows().front().text, QStringLiteral("无法保存日志"));

  // Cancelling the file dialog writes nothing.
  console.SetSavePath(QString());
  QVERIFY(console.Click(ZelvanDlg::kSaveSend));
  // Still the one box from the failed save: a cancelled save is not reported as an error.
  QCOMPARE(console.SeenWindows().size(), size_t{1});
}

void ZelvanDlgTest::AboutOpensFromTheMenuAndF1AndCloses() {
  ConsoleHarness console;
  console.show();
  console.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&console));
  // With this policy Qt builds the context menu from the widget's own actions(), so the About
  // action being in that list is what puts it in the menu.
  QCOMPARE(console.contextMenuPolicy(), Qt::ActionsContextMenu);
  QVERIFY(console.actions().contains(console.AboutAction()));
  QCOMPARE(console.AboutAction()->text(), QStringLiteral("关于 Zelvan(&A)..."));

  console.AboutAction()->trigger();
  // The About box just shown may have taken the activation, so the console is made the active
  // window again before F1 is pressed.
  console.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&console));
  QTest::keyClick(&console, Qt::Key_F1);
  QCOMPARE(console.SeenWindows().size(), size_t{2});
  for (const auto& seen : console.SeenWindows()) {
    QCOMPARE(seen.className, QStringLiteral("AboutDlg"));
    QCOMPARE(seen.title, QStringLiteral("关于 Zelvan"));
    QCOMPARE(seen.text, QStringLiteral("Zelvan 1.0 版"));
  }
  QVERIFY(console.isVisible());

  // Built directly and never shown, to look at its parts: the icon must have loaded, and 确定 must
  // be the default button so that Enter presses it.
  AboutDlg about(&console);
  QVERIFY(!about.findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull());
  auto* ok = about.findChild<QPushButton*>(QStringLiteral("1"));
  QCOMPARE(ok->text(), QStringLiteral("确定"));
  QVERIFY(ok->isDefault());
}

// Return, and the keypad's Enter, which comes with the keypad modifier.
void ZelvanDlgTest::EnterClosesUnlessAButtonOrLogHasFocus_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::newRow("return") << int{Qt::Key_Return} << int{Qt::NoModifier};
  QTest::newRow("keypad enter") << int{Qt::Key_Enter} << int{Qt::KeypadModifier};
}

// Goes through three places for the focus, in this order because the last one closes the console:
// the log takes the key without closing, a button is pressed by it, and the address box lets it
// through to the dialog.
void ZelvanDlgTest::EnterClosesUnlessAButtonOrLogHasFocus() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  const auto enter = static_cast<Qt::Key>(key);
  const auto mods = static_cast<Qt::KeyboardModifiers>(modifiers);
  ConsoleHarness console;
  console.show();
  console.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&console));
  auto* log = console.Get<QPlainTextEdit>(ZelvanDlg::kSendLog);
  log->setPlainText(QStringLiteral("Tx:"));

  log->setFocus();
  QTest::keyClick(QApplication::focusWidget(), enter, mods);
  QVERIFY(console.isVisible());

  console.Button(ZelvanDlg::kClearSend)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), enter, mods);
  QVERIFY(console.isVisible());
  QCOMPARE(log->toPlainText(), QString());  // the button was pressed instead

  console.Control(ZelvanDlg::kAddressBox)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), enter, mods);
  QVERIFY(!console.isVisible());
  // Accepted tells that the dialog was closed by Enter's accept; a rejected dialog would have
  // given a different result.
  QCOMPARE(console.result(), int(QDialog::Accepted));
}

void ZelvanDlgTest::AKeyThatClosesTheConsoleAsksFirstWhilePolling_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("escape") << int{Qt::Key_Escape};
  QTest::newRow("return") << int{Qt::Key_Return};
}

// While polling a stray key in the address box asks; No keeps the console
// and polling, Yes closes it. Nothing running, it closes at once.
void ZelvanDlgTest::AKeyThatClosesTheConsoleAsksFirstWhilePolling() {
  QFETCH(int, key);
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  console.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&console));
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  QVERIFY(console.Console().PollingActive());
  auto* address = console.Get<QComboBox>(ZelvanDlg::kAddressBox);
  // Sets the focus anew each time, since the question box of the press before may have taken it.
  // The key goes to the combo box's inner line edit, where typing would arrive.
  const auto press = [&] {
    address->setFocus();
    QTest::keyClick(address->lineEdit(), static_cast<Qt::Key>(key));
  };
  press();
  // No answer has been chosen yet, and the harness's own reply leaves the console open and
  // polling, which is the No case.
  QCOMPARE(console.SeenWindows().size(), size_t{1});
  QCOMPARE(console.SeenWindows().back().text, QStringLiteral("正在读取实时数据、记录或运行测试计划。要退出程序吗？"));
  QVERIFY(console.isVisible());
  QVERIFY(console.Console().PollingActive());

  console.AnswerQuestionsWith(QMessageBox::Yes);
  press();
  QCOMPARE(console.SeenWindows().size(), size_t{2});
  QVERIFY(!console.isVisible());
  // The console is closed but still exists, so polling is stopped explicitly and not left to the
  // close.
  console.Console().StopPolling();

  // A second console with no port open and nothing running: the same key must close it without a
  // question.
  ConsoleHarness idle;
  idle.show();
  idle.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&idle));
  idle.Control(ZelvanDlg::kAddressBox)->setFocus();
  QTest::keyClick(idle.Get<QComboBox>(ZelvanDlg::kAddressBox)->lineEdit(), static_cast<Qt::Key>(key));
  QVERIFY(!idle.isVisible());
  QVERIFY(idle.SeenWindows().empty());
}

void ZelvanDlgTest::SubWindowButtonsKeepOneWindowEach() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  // Held by pointer so that the test can destroy the console while its sub-windows are open and
  // look at them afterwards.
  auto console = std::make_unique<ConsoleHarness>();
  QVERIFY(console->OpenPortOn(QString::fromStdString(sim.PortPath())));

  QVERIFY(console->Click(ZelvanDlg::kStatusQuery));
  // A QPointer turns null when its object is destroyed, so the checks below can tell a deleted
  // window from a hidden one.
  QPointer<DataMonitDlg> first = console->DataWindow();
  QVERIFY(first != nullptr && first->isVisible());
  QVERIFY(console->Click(ZelvanDlg::kStatusQuery));
  // The second click must give back the same window, and the child count rules out a second one
  // that the console has lost track of.
  QCOMPARE(console->DataWindow(), first.data());
  QCOMPARE(console->findChildren<DataMonitDlg*>().size(), 1);

  first->close();  // the window deletes itself; the console forgets it
  // The deletion is not taken to be done when close() returns, so the test waits up to two seconds
  // for it before asking whether the console has forgotten the window.
  QVERIFY(console->WaitFor([&] { return first.isNull(); }, 2000));
  QCOMPARE(console->DataWindow(), nullptr);
  QVERIFY(console->Click(ZelvanDlg::kStatusQuery));
  QVERIFY(console->DataWindow() != nullptr);

  QVERIFY(console->Click(ZelvanDlg::kAlarmQuery));
  QPointer<AlarmCheckDlg> alarms = console->AlarmWindow();
  QVERIFY(console->Click(ZelvanDlg::kAlarmQuery));
  QCOMPARE(console->AlarmWindow(), alarms.data());
  QCOMPARE(console->findChildren<AlarmCheckDlg*>().size(), 1);

  // Both still open when the console goes: each is released once, with it.
  QPointer<DataMonitDlg> data = console->DataWindow();
  console->close();
  console.reset();
  QVERIFY(data.isNull());
  QVERIFY(alarms.isNull());
}

void ZelvanDlgTest::ModalWindowsOpenAndClose() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  // Each click comes back although the window it opens is modal, because the harness sees to
  // closing it. The windows are recorded in the order clicked, which the indexes below rely on.
  for (int id : {ZelvanDlg::kParameterSet, ZelvanDlg::kVersionInfo, ZelvanDlg::kOutputControl}) {
    QVERIFY(console.Click(id));
  }
  QCOMPARE(console.SeenWindows().size(), size_t{3});
  QCOMPARE(console.SeenWindows()[0].className, QStringLiteral("ParameterSetDlg"));
  QCOMPARE(console.SeenWindows()[1].className, QStringLiteral("VersionDlg"));
  QCOMPARE(console.SeenWindows()[2].className, QStringLiteral("OutPutControlDlg"));
  QVERIFY(console.findChildren<ParameterSetDlg*>().isEmpty());  // destroyed after the run
}

void ZelvanDlgTest::TransactionFillsLogsStatisticsAndStatus() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kSendButton));  // item 0: 0x42, one 500 ms wait

  const QString sent = console.EditText(ZelvanDlg::kSendLog);
  // The third byte, 01, is the address box's default and the fifth, 42, the code of the selected
  // command.
  QVERIFY2(sent.startsWith(QStringLiteral("Tx:7e 21 01 60 42 00 00 fd b0 0d (")), qPrintable(sent));
  QCOMPARE(CountLines(sent, QStringLiteral("Tx:")), 1);
  const QString received = console.EditText(ZelvanDlg::kReceiveLog);
  // The reply is logged as the ASCII characters received: 32 31 30 31 36 30 reads "210160", the
  // same 21 01 60 that the request's line shows as three bytes.
  QVERIFY2(received.startsWith(QStringLiteral("Rx:7e 32 31 30 31 36 30 30 30")), qPrintable(received));
  QVERIFY(received.endsWith(QStringLiteral("(命令一致)")));
  QCOMPARE(console.EditText(ZelvanDlg::kStatusEdit), QStringLiteral("OK"));
  QCOMPARE(console.EditText(ZelvanDlg::kSentCount), QStringLiteral("1"));
  QCOMPARE(console.EditText(ZelvanDlg::kAnsweredCount), QStringLiteral("1"));
  QCOMPARE(console.EditText(ZelvanDlg::kFailureCount), QStringLiteral("0"));
  QCOMPARE(console.EditText(ZelvanDlg::kFailureRate), QStringLiteral("0.00"));
  QCOMPARE(console.EditText(ZelvanDlg::kFailRecord), QString());
  QVERIFY(console.Button(ZelvanDlg::kSendButton)->isEnabled());

  // A typed command that names no item sends nothing.
  console.Get<QComboBox>(ZelvanDlg::kCommandBox)->setEditText(QStringLiteral("99  无"));
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  // The count staying at 1 is the proof that nothing was sent.
  QCOMPARE(console.EditText(ZelvanDlg::kSentCount), QStringLiteral("1"));

  QVERIFY(console.Click(ZelvanDlg::kClearStats));
  // Cleared statistics show zeros, not the blank boxes of a console that has just started.
  QCOMPARE(console.EditText(ZelvanDlg::kSentCount), QStringLiteral("0"));
  QCOMPARE(console.EditText(ZelvanDlg::kFailureRate), QStringLiteral("0.00"));
}

void ZelvanDlgTest::ReadParametersReportsTheOutcome_data() {
  QTest::addColumn<QStringList>("simArguments");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("requests");
  // One request each for 0x4D, 0x4F, 0x50 and 0x51 makes 4. In the row below, one each for the
  // first two and four tries of 0x50 make 1 + 1 + 4 = 6.
  QTest::newRow("all answered") << QStringList{"--steady"} << "读取成功！" << 4;
  // 0x4D and 0x4F answered, 0x50 tried four times, 0x51 never sent.
  QTest::newRow("address unanswered")
      << QStringList{"--steady", "--silent", "50"} << "读取失败！" << 6;
}

void ZelvanDlgTest::ReadParametersReportsTheOutcome() {
  QFETCH(QStringList, simArguments);
  QFETCH(QString, message);
  QFETCH(int, requests);
  std::vector<std::string> arguments;
  for (const QString& argument : simArguments) arguments.push_back(argument.toStdString());
  SimProcess sim(arguments);
  QVERIFY(sim.Started());
  ConsoleHarness console;
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kReadParameters));
  QCOMPARE(console.SeenWindows().size(), size_t{1});
  QCOMPARE(console.SeenWindows().front().text, message);
  QCOMPARE(console.SeenWindows().front().title, console.windowTitle());
  const QString sent = console.EditText(ZelvanDlg::kSendLog);
  QCOMPARE(CountLines(sent, QStringLiteral("Tx:")), requests);
  // The last of the four commands must appear once when everything was answered and not at all
  // after a failure, which shows that the reading stops at the first command that gets no answer.
  QCOMPARE(CountLines(sent, QStringLiteral("Tx:7e 21 01 60 51")), message == "读取成功！" ? 1 : 0);
}

void ZelvanDlgTest::CloseDuringATransactionWaitsForItsEnd() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  // The timer's function only notes what it sees and the checks come after the click, because a
  // failing QVERIFY inside it would leave just that function and not the test.
  bool busyAtClose = false;
  bool visibleAfterClose = false;
  // Set before the click because the click returns only when the transaction is over. After 100 ms
  // the transaction is still within its 500 ms wait, so close() arrives in the middle of it.
  QTimer::singleShot(100, &console, [&] {
    busyAtClose = console.Busy();
    console.close();
    visibleAfterClose = console.isVisible();
  });
  QVERIFY(console.Click(ZelvanDlg::kSendButton));
  QVERIFY(busyAtClose);
  // Still visible right after close() means that the close was put off, not carried out at once.
  QVERIFY(visibleAfterClose);
  QVERIFY(!console.isVisible());  // closed as soon as the transaction ended
  // The answer was still received and counted, so closing did not cut the transaction short.
  QCOMPARE(console.EditText(ZelvanDlg::kAnsweredCount), QStringLiteral("1"));
}

// Also leaves console.png in $ZELVAN_SCREENSHOT_DIR, when set.
void ZelvanDlgTest::PollCycleReadsTheSixCommandsInOrder() {
  SimProcess sim({"--steady"});
  QVERIFY(sim.Started());
  ConsoleHarness console;
  console.show();
  QVERIFY(QTest::qWaitForWindowExposed(&console));
  QVERIFY(console.OpenPortOn(QString::fromStdString(sim.PortPath())));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));
  // Counts the notes of matching replies in the receive log, one for each answered command, so six
  // of them mean that a full cycle has been through.
  auto notes = [&] { return console.EditText(ZelvanDlg::kReceiveLog).count(QStringLiteral("(命令一致)")); };
  QVERIFY(console.WaitFor([&] { return notes() >= 6; }, 20000));
  QVERIFY(console.Click(ZelvanDlg::kPollButton));  // pauses at the next boundary
  console.StopPollingAndSettle();  // lets a transaction under way finish its lines
  const auto shown = console.ShownCounts();
  // Holds only once polling has settled; with a transaction under way, sent would be one ahead of
  // answered.
  QCOMPARE(shown.sent, shown.answered);

  QStringList codes;
  for (const QString& line : console.EditText(ZelvanDlg::kSendLog).split(QLatin1Char('\n'))) {
    // Cuts out the command code: "Tx:" takes 3 characters and the four bytes before the code 3
    // each with their spaces, 3 + 4 * 3 = 15. From "Tx:7e 21 01 60 42" this gives "42".
    if (line.startsWith(QStringLiteral("Tx:"))) codes << line.mid(15, 2);
  }
  // Just the first six are compared, since the next cycle may have begun before the pause took
  // hold. The codes are in lower case, as the log writes them.
  QCOMPARE(codes.mid(0, 6), QStringList({"42", "43", "47", "4d", "82", "83"}));
  QCOMPARE(console.EditText(ZelvanDlg::kStatusEdit), QStringLiteral("OK"));
  QCOMPARE(console.EditText(ZelvanDlg::kFailureRate), QStringLiteral("0.00"));
  QTest::qWait(50);  // let the last updates paint
  harness::SaveScreenshot(console, "console.png");
}

QTEST_MAIN(ZelvanDlgTest)
#include "ZelvanDlgTest.moc"
