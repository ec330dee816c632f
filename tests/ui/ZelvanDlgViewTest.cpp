// The console window's view of the core: the log edits, the call queue that
// carries poll-thread calls to the user-interface thread, the adapter's
// waits, and the small helpers of the window and the program.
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
#include "transaction/TrafficLog.h"
#include "ui/ConsoleViewAdapter.h"
#include "ui/LogEdit.h"
#include "ui/OpenFailureText.h"
#include "ui/SerialPortNames.h"
#include "ui/UiCallQueue.h"
#include "util/UtcClock.h"

using zelvan::ConsoleViewAdapter;
using zelvan::LogEdit;
using zelvan::OpenError;
using zelvan::UiCallQueue;

namespace {

// Real widgets for an adapter, outside any window.
struct AdapterWidgets {
  QComboBox address, port, baud;
  QLineEdit status, sent, answered, failures, rate;
  QPushButton send;
  QPlainTextEdit sendLog, receiveLog, failRecord;

  // The pointers are matched by position, and several neighbours share a type, so two swapped
  // boxes would still compile. The widgets stay owned by this struct, which the tests declare
  // before the adapter so that it outlives it.
  ConsoleViewAdapter::Controls Controls() {
    return {&address, &port,     &baud,     &status,  &sent,       &answered,
            &failures, &rate,    &send,     &sendLog, &receiveLog, &failRecord};
  }
};

}  // namespace

// Qt Test runs the private slots as tests; one whose name ends in _data is not a test itself but
// supplies the rows for the test of the same name.
class ZelvanDlgViewTest : public QObject {
  Q_OBJECT

 private slots:
  void LogEditCountsLikeTheDeviceCodePage_data();
  void LogEditCountsLikeTheDeviceCodePage();
  void LogEditInsertsAtCaretReplacingSelection();
  void LogReachingExactly1024IsEmptied_data();
  void LogReachingExactly1024IsEmptied();

  void WorkerPostsRunOnUiThreadInOrderWithoutTheWorkerWaiting();
  void CallsAfterShutdownAreDropped();

  void WorkerShowsReachTheWindowAndAWaitEndsAtStop();
  void WorkerReadsBoxesAsTheyLastReadAndShowsItsValues();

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
  // A sign outside ASCII counts 2 even when it is not a Chinese character.
  QTest::newRow("degree sign counts 2") << "℃" << 2;
  QTest::newRow("CR LF counts 2") << "a\r\nb" << 4;
  QTest::newRow("two line ends") << "\r\n\r\n" << 4;
  // The first line is 13 characters and its CR LF 2, making 15; the note is 8 Chinese characters
  // at 2 each and two brackets, making 18.
  QTest::newRow("note after a line") << "Rx:(14:03:28)\r\n(没有收到有效数据)" << 15 + 18;
}

void ZelvanDlgViewTest::LogEditCountsLikeTheDeviceCodePage() {
  QFETCH(QString, text);
  QFETCH(int, length);
  QPlainTextEdit edit;
  LogEdit log(&edit);
  // The text goes in as UTF-8 and is measured after passing through the real edit, which keeps a
  // line end as one character; the length must still count it as 2.
  log.Insert(text.toStdString());
  QCOMPARE(log.TextLength(), length);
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
  // Positions 3 to 5 cover "01" after "Tx:". KeepAnchor makes the second move extend a selection
  // instead of only moving the caret.
  cursor.setPosition(3);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  // textCursor() returned a copy, so the selection takes effect in the edit only once it is set
  // back.
  edit.setTextCursor(cursor);
  log.Insert("A");
  // Nothing is selected any more, so B goes in at the caret, which the first insertion left just
  // behind A and not at the end of the text.
  log.Insert("B");
  QCOMPARE(edit.toPlainText(), QStringLiteral("Tx:AB (08:00:00)\nTx:02 (08:00:01)\n"));
  // Read-only stops the operator from typing but not the log from inserting, as the lines above
  // show.
  QVERIFY(edit.isReadOnly());

  log.Clear();
  QCOMPARE(log.TextLength(), 0);
}

void ZelvanDlgViewTest::LogReachingExactly1024IsEmptied_data() {
  QTest::addColumn<int>("before");
  QTest::addColumn<int>("after");
  // A Tx line of a frame without INFO is 45 characters with its CR LF.
  QTest::newRow("1023 stays") << 978 << 1023;
  // 979 + 45 is 1024, the smallest length that empties the box; 978 + 45 is 1023 and stays. The
  // new line goes too, so the length is 0 and not 45.
  QTest::newRow("1024 empties") << 979 << 0;
  QTest::newRow("beyond empties") << 1000 << 0;
}

void ZelvanDlgViewTest::LogReachingExactly1024IsEmptied() {
  QFETCH(int, before);
  QFETCH(int, after);
  QPlainTextEdit sendEdit, receiveEdit, failEdit;
  LogEdit send(&sendEdit), receive(&receiveEdit), fail(&failEdit);
  // The clock is given in UTC and the log shows the time eight hours ahead, so 06:03:27 appears as
  // 14:03:27.
  const zelvan::FixedUtcClock clock({2024, 5, 6, 6, 3, 27});
  zelvan::TrafficLog log(send, receive, fail, clock);

  // Lines of 45 characters and a filler, all through the edit.
  std::string filler;
  while (static_cast<int>(filler.size()) + 45 <= before) filler += std::string(43, 'x') + "\r\n";
  // Tops the filler up to the exact length: for 978, 21 lines make 945 and 33 more characters
  // follow. The text is plain ASCII, so its size in bytes equals the length the edit counts.
  filler += std::string(static_cast<size_t>(before) - filler.size(), 'y');
  send.Insert(filler);
  // Confirms the starting length first, so that a wrong count of the filler is not mistaken for a
  // wrong limit.
  QCOMPARE(send.TextLength(), before);

  const uint8_t frame[] = {0x7E, 0x21, 0x01, 0x60, 0x42, 0x00, 0x00, 0xFD, 0xB0, 0x0D};
  log.LogTx(frame, 10);
  QCOMPARE(send.TextLength(), after);
  // The edit returns the line end as a single newline, and the filler's last characters stand
  // directly before the Tx line, so only the end of the text is compared.
  if (after > 0) QVERIFY(sendEdit.toPlainText().endsWith("Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)\n"));
}

void ZelvanDlgViewTest::WorkerPostsRunOnUiThreadInOrderWithoutTheWorkerWaiting() {
  UiCallQueue queue;
  const std::thread::id uiThread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      // i is captured by value because the loop has moved on by the time the call runs; the
      // vectors are captured by reference and touched only on this thread, so they need no lock.
      queue.Post([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
    posted = true;
  });
  // If Post waited for the call to run, this join would never return, since the thread that serves
  // the calls is the one blocked here.
  worker.join();  // no event loop has run: the worker did not wait for one
  QVERIFY(posted.load());
  QVERIFY(order.empty());
  // qWaitFor runs the event loop, which is what serves the posted calls, and gives up after five
  // seconds.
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
  // Tries the second way to serve the queue as well: neither the event loop nor a direct call may
  // run what was posted after the shutdown.
  queue.ServePending();
  QVERIFY(!ran.load());
  QVERIFY(queue.IsShutDown());
}

void ZelvanDlgViewTest::WorkerShowsReachTheWindowAndAWaitEndsAtStop() {
  UiCallQueue queue;
  AdapterWidgets widgets;
  ConsoleViewAdapter view(widgets.Controls(), queue);
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    view.ShowStatus("OK");
    view.ReceiveLog().AppendOwnLine("Rx:(08:00:00)\r\n");
    view.ReceiveLog().Insert("(note)");
    view.ReceiveLog().AppendOwnLine("Rx:(08:00:01)\r\n");
    view.Wait(60000);  // a stop cuts it short
    workerDone = true;
  });
  // The status box shows that the worker is running and its first post has arrived; the worker may
  // or may not have reached its wait when the stop follows.
  QVERIFY(QTest::qWaitFor([&] { return widgets.status.text() == QStringLiteral("OK"); }, 5000));
  QVERIFY(!view.StopRequested());
  view.Stop();
  worker.join();
  QVERIFY(workerDone.load());
  QVERIFY(view.StopRequested());
  // The log calls posted before the stop are still shown after it, as the event loop gets to them.
  QVERIFY(QTest::qWaitFor([&] { return widgets.receiveLog.toPlainText().endsWith("08:00:01)\n"); }, 5000));
  // The note has no line end, so AppendOwnLine must start a new line before the second Rx line;
  // before the first, in an empty box, it adds nothing.
  QCOMPARE(widgets.receiveLog.toPlainText(), QStringLiteral("Rx:(08:00:00)\n(note)\nRx:(08:00:01)\n"));
}

void ZelvanDlgViewTest::WorkerReadsBoxesAsTheyLastReadAndShowsItsValues() {
  UiCallQueue queue;
  AdapterWidgets widgets;
  widgets.baud.addItems({"1200", "9600"});
  widgets.port.setEditable(true);
  ConsoleViewAdapter view(widgets.Controls(), queue);
  // Changed after the adapter was made: it follows the boxes.
  widgets.port.setEditText(QStringLiteral("/dev/ttyUSB0"));
  // The box stood at 1200 when the adapter was made, so reading 9600 later shows that the adapter
  // took up the change.
  widgets.baud.setCurrentIndex(1);
  std::string port, baud;
  std::thread worker([&] {
    port = view.ReadPortName();
    baud = view.ReadBaudText();
    view.ShowSentCount(7);
    view.ShowFailureRate("14.29");
    view.EnableSendButton();
  });
  // Runs while the worker may already have asked for the button to be enabled. That request waits
  // for the event loop, so the button is disabled first whichever thread is quicker.
  widgets.send.setEnabled(false);
  worker.join();  // the reads did not wait for this thread
  QCOMPARE(port, std::string("/dev/ttyUSB0"));
  QCOMPARE(baud, std::string("9600"));
  // The button was the last thing posted and calls run in order, so once it is enabled the count
  // and the rate are already in their boxes.
  QVERIFY(QTest::qWaitFor([&] { return widgets.send.isEnabled(); }, 5000));
  QCOMPARE(widgets.sent.text(), QStringLiteral("7"));
  QCOMPARE(widgets.rate.text(), QStringLiteral("14.29"));
}

void ZelvanDlgViewTest::OpenFailureNamesTheReason_data() {
  // The error travels as an int, a type Qt Test can already store and print, and the test casts it
  // back.
  QTest::addColumn<int>("error");
  QTest::addColumn<QString>("phrase");
  // The Chinese window's own words; the system's reason as it gives it.
  QTest::newRow("no such port") << int(OpenError::kNoSuchPort) << "没有这个串口";
  QTest::newRow("busy") << int(OpenError::kBusy) << "另一个程序使用";
  QTest::newRow("permission") << int(OpenError::kPermissionDenied) << "dialout";
  QTest::newRow("rate") << int(OpenError::kBadRate) << "波特率";
  QTest::newRow("other") << int(OpenError::kOther) << "无法打开串口";
}

void ZelvanDlgViewTest::OpenFailureNamesTheReason() {
  QFETCH(int, error);
  QFETCH(QString, phrase);
  const QString text =
      zelvan::OpenFailureText::Describe(static_cast<OpenError>(error), "/dev/ttyS0: some reason");
  QVERIFY2(text.contains(phrase), qPrintable(text));
  QVERIFY(text.endsWith(QStringLiteral("\n系统的说明：/dev/ttyS0: some reason")));
  // Without a reason from the system, the text must not end in an empty line.
  QVERIFY(!zelvan::OpenFailureText::Describe(static_cast<OpenError>(error), "").endsWith('\n'));
}

void ZelvanDlgViewTest::PortListOffersUsbAcmAndBluetoothPorts() {
  QTemporaryDir dev;
  QVERIFY(dev.isValid());
  // Plain files are enough because ports are found by name. ttyS0, tty1 and null must be left out,
  // and ttyUSB1 is created before ttyUSB0 so that the expected order comes from sorting.
  for (const char* name : {"ttyUSB1", "ttyS0", "ttyACM0", "rfcomm0", "tty1", "ttyUSB0", "null"}) {
    QFile file(QDir(dev.path()).filePath(QString::fromLatin1(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  const QDir dir(dev.path());
  const QStringList expected{dir.filePath("rfcomm0"), dir.filePath("ttyACM0"),
                             dir.filePath("ttyUSB0"), dir.filePath("ttyUSB1")};
  QCOMPARE(zelvan::SerialPortNames::Find(dev.path()), expected);
  // A directory that does not exist gives an empty list, not an error.
  QCOMPARE(zelvan::SerialPortNames::Find(dir.filePath("missing")), QStringList());
}

void ZelvanDlgViewTest::PortArgumentPresetsThePortBox_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("port");
  QTest::newRow("none") << QStringList{"zelvan"} << "";
  QTest::newRow("separate") << QStringList{"zelvan", "--port", "/dev/pts/3"} << "/dev/pts/3";
  QTest::newRow("joined") << QStringList{"zelvan", "--port=COM2"} << "COM2";
  // An unknown option leaves the port empty, just as when no option is given.
  QTest::newRow("unknown option") << QStringList{"zelvan", "--bogus"} << "";
}

void ZelvanDlgViewTest::PortArgumentPresetsThePortBox() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, port);
  QCOMPARE(ZelvanApp::PortArgument(arguments), port);
}

// Supplies main with the application object that widgets and the event loop need. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(ZelvanDlgViewTest)
#include "ZelvanDlgViewTest.moc"
