// The console window's view of the core: the log edits, the snapshot's
// logs and figures the window draws at its own pace, the call queue that carries
// poll-thread calls to the user-interface thread, the adapter's waits, and
// the small helpers of the window and the program.
#include <atomic>
#include <thread>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/ZelvanApp.h"
#include "console/ConsoleSnapshotKeeper.h"
#include "console/RecordKeeper.h"
#include "console/TrafficLog.h"
#include "support/ConsoleHarness.h"
#include "transaction/RecordStream.h"
#include "ui/console/ConsoleViewAdapter.h"
#include "ui/console/LogEdit.h"
#include "ui/console/OpenFailureText.h"
#include "ui/console/SerialPortNames.h"
#include "ui/console/UiCallQueue.h"
#include "ui/console/ZelvanDlg.h"
#include "console/ConsoleCore.h"
#include "util/UtcClock.h"

using zelvan::ConsoleViewAdapter;
using zelvan::ConsoleSnapshotKeeper;
using zelvan::LogTail;
using zelvan::LogView;
using zelvan::LogEdit;
using zelvan::OpenError;
using zelvan::UiCallQueue;

namespace {

// Real widgets for an adapter, outside any window.
struct AdapterWidgets {
  QLineEdit status, sent, answered, failures, rate;
  QPushButton send;
  QPlainTextEdit sendLog, receiveLog, failRecord;

  ConsoleViewAdapter::Controls Controls() {
    return {&status, &sent, &answered, &failures, &rate, &send, &sendLog, &receiveLog, &failRecord};
  }
};

// The console's snapshot, kept from records handed to it directly.
struct Snapshot {
  explicit Snapshot(zelvan::ConsoleView& view) : keeper(view, records, clock) {}
  explicit Snapshot() : Snapshot(none) {}
  zelvan::ConsoleView none;
  zelvan::FixedUtcClock clock{zelvan::UtcTime{2024, 5, 6, 6, 3, 27}};
  zelvan::RecordStream stream;
  zelvan::RecordKeeper records{stream, clock};
  ConsoleSnapshotKeeper keeper;
};

}  // namespace

class ZelvanDlgViewTest : public QObject {
  Q_OBJECT

 private slots:
  void LogEditCountsLikeTheDeviceCodePage_data();
  void LogEditCountsLikeTheDeviceCodePage();
  void LogEditInsertsAtCaretReplacingSelection();
  void LogReachingExactly1024IsEmptied_data();
  void LogReachingExactly1024IsEmptied();
  void CoalescedLogShowsWhatLineByLineWould_data();
  void CoalescedLogShowsWhatLineByLineWould();
  void LogTailHoldsNoMoreThanTheBoxCanShow();

  void WorkerPostsRunOnUiThreadInOrderWithoutTheWorkerWaiting();
  void CallsAfterShutdownAreDropped();

  void WorkerShowsReachTheWindowInTheirOrder();
  void WorkerShowsItsValuesAndTheWindowPassesItsBoxes();

  void OpenFailureNamesTheReason_data();
  void OpenFailureNamesTheReason();
  void PortListOffersUsbAcmAndBluetoothPorts();
  void PortArgumentPresetsThePortBox_data();
  void PortArgumentPresetsThePortBox();
};

void ZelvanDlgViewTest::LogEditCountsLikeTheDeviceCodePage_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("length");
  QTest::newRow("empty") << "" << 0;
  QTest::newRow("ascii") << "Tx:7e 0d " << 9;
  QTest::newRow("chinese counts 2") << "(命令一致)" << 10;
  QTest::newRow("degree sign counts 2") << "℃" << 2;
  QTest::newRow("CR LF counts 2") << "a\r\nb" << 4;
  QTest::newRow("two line ends") << "\r\n\r\n" << 4;
  QTest::newRow("note after a line") << "Rx:(14:03:28)\r\n(没有收到有效数据)" << 15 + 18;
  QTest::newRow("lone CR and LF each end a line") << "a\rb\nc" << 7;
  QTest::newRow("CR LF then LF") << "\r\n\n" << 4;
  QTest::newRow("paragraph separator ends a line") << QStringLiteral("a\u2029b") << 4;
  QTest::newRow("line separator counts 1") << QStringLiteral("a\u2028b") << 3;
  QTest::newRow("no-break space counts 1") << QStringLiteral("a\u00A0b") << 3;
}

void ZelvanDlgViewTest::LogEditCountsLikeTheDeviceCodePage() {
  QFETCH(QString, text);
  QFETCH(int, length);
  QPlainTextEdit edit;
  LogEdit log(&edit);
  log.Insert(text.toStdString());
  QCOMPARE(log.TextLength(), length);
  // Counted without the edit, as the coalesced log does.
  QCOMPARE(LogEdit::LengthOf(text.toStdString()), length);
}

void ZelvanDlgViewTest::LogEditInsertsAtCaretReplacingSelection() {
  QPlainTextEdit edit;
  LogEdit log(&edit);
  log.Insert("Tx:01 (08:00:00)\r\n");
  log.Insert("Tx:02 (08:00:01)\r\n");
  QCOMPARE(edit.toPlainText(), QStringLiteral("Tx:01 (08:00:00)\nTx:02 (08:00:01)\n"));

  // The operator selects "01" in the first line: the next line replaces it
  // and the one after follows on from there.
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(3);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  edit.setTextCursor(cursor);
  log.Insert("A");
  log.Insert("B");
  QCOMPARE(edit.toPlainText(), QStringLiteral("Tx:AB (08:00:00)\nTx:02 (08:00:01)\n"));
  QVERIFY(edit.isReadOnly());

  log.Clear();
  QCOMPARE(log.TextLength(), 0);
}

void ZelvanDlgViewTest::LogReachingExactly1024IsEmptied_data() {
  QTest::addColumn<int>("before");
  QTest::addColumn<int>("after");
  // A Tx line of a frame without INFO is 45 characters with its CR LF.
  QTest::newRow("1023 stays") << 978 << 1023;
  QTest::newRow("1024 empties") << 979 << 0;
  QTest::newRow("beyond empties") << 1000 << 0;
}

void ZelvanDlgViewTest::LogReachingExactly1024IsEmptied() {
  QFETCH(int, before);
  QFETCH(int, after);
  QPlainTextEdit sendEdit, receiveEdit, failEdit;
  LogEdit send(&sendEdit), receive(&receiveEdit), fail(&failEdit);
  const zelvan::FixedUtcClock clock({2024, 5, 6, 6, 3, 27});
  zelvan::TrafficLog log(send, receive, fail, clock);

  // Lines of 45 characters and a filler, all through the edit.
  std::string filler;
  while (static_cast<int>(filler.size()) + 45 <= before) filler += std::string(43, 'x') + "\r\n";
  filler += std::string(static_cast<size_t>(before) - filler.size(), 'y');
  send.Insert(filler);
  QCOMPARE(send.TextLength(), before);

  const uint8_t frame[] = {0x7E, 0x21, 0x01, 0x60, 0x42, 0x00, 0x00, 0xFD, 0xB0, 0x0D};
  log.LogTx(frame, 10);
  QCOMPARE(send.TextLength(), after);
  if (after > 0) QVERIFY(sendEdit.toPlainText().endsWith("Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)\n"));
}

namespace {

// One traffic-log step, written "L:line" (AppendLine), "O:line"
// (AppendOwnLine), "I:text" (Insert) or "C" (Clear); "*N" after it repeats
// it N times.
void Write(LogView& log, const QString& step) {
  const std::string text = step.mid(2).section(QStringLiteral("*"), 0, 0).toStdString();
  const int times = step.contains('*') ? step.section('*', -1).toInt() : 1;
  for (int i = 0; i < times; ++i) {
    switch (step.at(0).toLatin1()) {
      case 'L': log.AppendLine(text); break;
      case 'O': log.AppendOwnLine(text); break;
      case 'I': log.Insert(text); break;
      default: log.Clear(); break;
    }
  }
}

}  // namespace

void ZelvanDlgViewTest::CoalescedLogShowsWhatLineByLineWould_data() {
  QTest::addColumn<QString>("before");  // the box's text when the log starts
  QTest::addColumn<QStringList>("steps");
  const QString tx = QStringLiteral("Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)\r\n");  // 45
  const QString rx = QStringLiteral("Rx:7e 21 01 00 00 50 10 20 30 fd 9c 0d (14:03:27)\r\n");
  QTest::newRow("Tx lines through many emptyings") << QString() << QStringList{"L:" + tx + "*500"};
  QTest::newRow("a box holding text already") << QString(1000, 'y') << QStringList{"L:" + tx + "*60"};
  QTest::newRow("a line reaching exactly 1024")
      << QString(979, 'y') << QStringList{"L:" + tx, "L:" + tx + "*3"};
  QTest::newRow("answers with parser notes")
      << QString() << QStringList{"O:" + rx, "I:(命令一致)", "O:" + rx, "I:(没有收到有效数据)"} + QStringList{"O:" + rx + "*40"};
  QTest::newRow("Chinese counts 2 in a lost line")
      << QString() << QStringList{"L:Lost(/dev/串口一):(14:03:27)\r\n*90", "L:" + tx + "*7"};
  QTest::newRow("emptied by hand between lines")
      << QString(500, 'y') << QStringList{"L:" + tx + "*30", "C", "L:" + tx + "*5"};
  QTest::newRow("CR ending one insert, LF starting the next")
      << QString() << QStringList{"I:a\r", "I:\nb", "L:c\r*3", "L:\nd*3", "L:" + tx + "*30"};
  QTest::newRow("lone line ends and separators")
      << QString() << QStringList{QStringLiteral("L:a\rb\nc\u2029d\u2028e\u00A0f*80")};
}

// However the lines are cut into frames (every step, every few, all at
// once), the box shows what writing them one by one there would show.
void ZelvanDlgViewTest::CoalescedLogShowsWhatLineByLineWould() {
  QFETCH(QString, before);
  QFETCH(QStringList, steps);
  QPlainTextEdit expectedEdit;
  LogEdit expected(&expectedEdit);
  expected.Insert(before.toStdString());
  for (const QString& step : steps) Write(expected, step);

  for (int every : {1, 3, 17, 1000000}) {
    QPlainTextEdit shownEdit;
    LogEdit shown(&shownEdit);
    shown.Insert(before.toStdString());
    Snapshot snapshot;
    uint64_t mark = 0;
    int written = 0;
    const auto show = [&] { shown.Show(snapshot.keeper.Read({mark, 0, 0}).send, mark); };
    for (const QString& step : steps) {
      Write(snapshot.keeper.SendLog(), step);
      if (++written % every == 0) show();
    }
    show();
    QCOMPARE(shownEdit.toPlainText(), expectedEdit.toPlainText());
    QCOMPARE(shown.TextLength(), expected.TextLength());
  }
}

// A worker far ahead of the window leaves at most one box's worth to show:
// the window, behind the tail, empties its box and starts from there.
void ZelvanDlgViewTest::LogTailHoldsNoMoreThanTheBoxCanShow() {
  Snapshot snapshot;
  const std::string tx = "Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)\r\n";
  std::thread worker([&] {
    for (int i = 0; i < 100000; ++i) snapshot.keeper.SendLog().AppendLine(tx);
  });
  worker.join();
  const LogTail tail = snapshot.keeper.Read().send;
  QVERIFY(tail.first > 0);  // behind it: the box is emptied first
  size_t waiting = 0;
  for (const zelvan::LogEntry& entry : tail.entries) waiting += entry.text.size();
  QVERIFY2(waiting < static_cast<size_t>(zelvan::kLogLimit), qPrintable(QString::number(waiting)));
  QCOMPARE(static_cast<int>(waiting), (100000 % 23) * 45);  // 22 lines stay, the 23rd empties

  QPlainTextEdit edit;
  LogEdit shown(&edit);
  shown.Insert("the operator's own text");
  uint64_t mark = 0;
  shown.Show(tail, mark);
  QCOMPARE(shown.TextLength(), (100000 % 23) * 45);
  QVERIFY(snapshot.keeper.Read({mark, 0, 0}).send.entries.empty());
}

void ZelvanDlgViewTest::WorkerPostsRunOnUiThreadInOrderWithoutTheWorkerWaiting() {
  UiCallQueue queue;
  const std::thread::id uiThread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      queue.Post([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
    posted = true;
  });
  worker.join();  // no event loop has run: the worker did not wait for one
  QVERIFY(posted.load());
  QVERIFY(order.empty());
  QVERIFY(QTest::qWaitFor([&] { return order.size() == 3; }, 5000));
  QCOMPARE(order, (std::vector<int>{0, 1, 2}));
  for (const auto& id : threads) QVERIFY(id == uiThread);
}

void ZelvanDlgViewTest::CallsAfterShutdownAreDropped() {
  UiCallQueue queue;
  std::atomic<bool> ran{false};
  queue.Shutdown();
  std::thread worker([&] { queue.Post([&] { ran = true; }); });
  worker.join();
  QCoreApplication::processEvents();
  queue.ServePending();
  QVERIFY(!ran.load());
  QVERIFY(queue.IsShutDown());
}

// (The wait a stop cuts short is the core's now: ConsoleCoreLineTest.)
void ZelvanDlgViewTest::WorkerShowsReachTheWindowInTheirOrder() {
  AdapterWidgets widgets;
  ConsoleViewAdapter view(widgets.Controls());
  Snapshot snapshot(view);
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    zelvan::AttemptRecord answered;
    answered.result = zelvan::ParseResult::kOk;
    snapshot.keeper.OnAttempt(answered);  // status OK
    snapshot.keeper.ReceiveLog().AppendOwnLine("Rx:(08:00:00)\r\n");
    snapshot.keeper.ReceiveLog().Insert("(note)");
    snapshot.keeper.ReceiveLog().AppendOwnLine("Rx:(08:00:01)\r\n");
    workerDone = true;
  });
  QVERIFY(QTest::qWaitFor([&] { return widgets.status.text() == QStringLiteral("OK"); }, 5000));
  worker.join();
  QVERIFY(workerDone.load());
  QVERIFY(QTest::qWaitFor([&] { return widgets.receiveLog.toPlainText().endsWith("08:00:01)\n"); }, 5000));
  QCOMPARE(widgets.receiveLog.toPlainText(), QStringLiteral("Rx:(08:00:00)\n(note)\nRx:(08:00:01)\n"));
}

// The core reads no box: the window hands it the address box's number as
// the box changes, and the port and baud boxes with its open.
void ZelvanDlgViewTest::WorkerShowsItsValuesAndTheWindowPassesItsBoxes() {
  AdapterWidgets widgets;
  ConsoleViewAdapter view(widgets.Controls());
  Snapshot snapshot(view);
  std::thread worker([&] {
    zelvan::AttemptRecord answered;
    answered.result = zelvan::ParseResult::kOk;
    for (int i = 0; i < 7; ++i) snapshot.keeper.OnSent(zelvan::SentRequest{});
    for (int i = 0; i < 6; ++i) snapshot.keeper.OnAttempt(answered);  // the send button enabled too
  });
  widgets.send.setEnabled(false);
  worker.join();  // the changes did not wait for this thread
  QVERIFY(QTest::qWaitFor([&] { return widgets.send.isEnabled(); }, 5000));
  QCOMPARE(widgets.sent.text(), QStringLiteral("7"));
  QCOMPARE(widgets.rate.text(), QStringLiteral("14.29"));

  ZelvanDlg console;
  auto* address = qobject_cast<QComboBox*>(harness::ControlOf(console, ZelvanDlg::kAddressBox));
  QVERIFY(address != nullptr);
  QCOMPARE(console.Console().Address(), uint8_t{1});  // "01", as the box starts
  address->setEditText(QStringLiteral("300"));
  QCOMPARE(console.Console().Address(), uint8_t{0x2C});  // its low byte, as typed
  address->setEditText(QStringLiteral("-1"));
  QCOMPARE(console.Console().Address(), uint8_t{0xFF});
}

void ZelvanDlgViewTest::OpenFailureNamesTheReason_data() {
  QTest::addColumn<int>("error");
  QTest::addColumn<QString>("phrase");
  // The Chinese window's own words; the system's reason as it gives it.
  QTest::newRow("no such port") << int(OpenError::kNoSuchPort) << "没有这个串口";
  QTest::newRow("busy") << int(OpenError::kBusy) << "另一个程序使用";
  QTest::newRow("permission") << int(OpenError::kPermissionDenied) << "dialout";
  QTest::newRow("rate") << int(OpenError::kBadRate) << "波特率";
  QTest::newRow("other") << int(OpenError::kOther) << "无法打开串口";
  QTest::newRow("bad address") << int(OpenError::kBadAddress) << "rfc2217://主机:端口";
  QTest::newRow("unknown host") << int(OpenError::kUnknownHost) << "找不到这个主机";
  QTest::newRow("refused") << int(OpenError::kRefused) << "连接被拒绝";
  QTest::newRow("unreachable") << int(OpenError::kUnreachable) << "不可达";
  QTest::newRow("timed out") << int(OpenError::kTimedOut) << "连接超时";
  QTest::newRow("negotiation") << int(OpenError::kNegotiation) << "RFC 2217";
  QTest::newRow("cancelled") << int(OpenError::kCancelled) << "已取消";
}

void ZelvanDlgViewTest::OpenFailureNamesTheReason() {
  QFETCH(int, error);
  QFETCH(QString, phrase);
  const QString text =
      zelvan::OpenFailureText::Describe(static_cast<OpenError>(error), "/dev/ttyS0: some reason");
  QVERIFY2(text.contains(phrase), qPrintable(text));
  QVERIFY(text.endsWith(QStringLiteral("\n系统的说明：/dev/ttyS0: some reason")));
  QVERIFY(!zelvan::OpenFailureText::Describe(static_cast<OpenError>(error), "").endsWith('\n'));
}

void ZelvanDlgViewTest::PortListOffersUsbAcmAndBluetoothPorts() {
  QTemporaryDir dev;
  QVERIFY(dev.isValid());
  for (const char* name : {"ttyUSB1", "ttyS0", "ttyACM0", "rfcomm0", "tty1", "ttyUSB0", "null"}) {
    QFile file(QDir(dev.path()).filePath(QString::fromLatin1(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  const QDir dir(dev.path());
  const QStringList expected{dir.filePath("rfcomm0"), dir.filePath("ttyACM0"),
                             dir.filePath("ttyUSB0"), dir.filePath("ttyUSB1")};
  QCOMPARE(zelvan::SerialPortNames::Find(dev.path()), expected);
  QCOMPARE(zelvan::SerialPortNames::Find(dir.filePath("missing")), QStringList());
}

void ZelvanDlgViewTest::PortArgumentPresetsThePortBox_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("port");
  QTest::newRow("none") << QStringList{"zelvan"} << "";
  QTest::newRow("separate") << QStringList{"zelvan", "--port", "/dev/pts/3"} << "/dev/pts/3";
  QTest::newRow("joined") << QStringList{"zelvan", "--port=COM2"} << "COM2";
  QTest::newRow("unknown option") << QStringList{"zelvan", "--bogus"} << "";
}

void ZelvanDlgViewTest::PortArgumentPresetsThePortBox() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, port);
  QCOMPARE(ZelvanApp::PortArgument(arguments), port);
}

QTEST_MAIN(ZelvanDlgViewTest)
#include "ZelvanDlgViewTest.moc"
