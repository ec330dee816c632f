// The press queue against replies finished on another thread, as the line
// worker finishes them: the end reaches the window's thread as a queued
// call, after the window has caught up, and the presses held meanwhile run
// after it in arrival order.
#include <QPointer>
#include <QTest>
#include <QThread>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/Reply.h"
#include "ui/common/PressQueue.h"

using zelvan::PressQueue;
using zelvan::Reply;
using zelvan::ReplyEnd;

class PressQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void PressesDuringARequestRunAfterItsEndOnTheWindowsThread_data();
  void PressesDuringARequestRunAfterItsEndOnTheWindowsThread();
  void APressMadeWhileARequestIsMadeRunsAfterItsEnd();
  void AnEndToldAfterTheQueueIsGoneIsDropped();
};

void PressQueueTest::PressesDuringARequestRunAfterItsEndOnTheWindowsThread_data() {
  QTest::addColumn<bool>("overFirst");  // the reply was over before it was awaited
  QTest::newRow("ends on another thread") << false;
  QTest::newRow("over already") << true;
}

void PressQueueTest::PressesDuringARequestRunAfterItsEndOnTheWindowsThread() {
  QFETCH(bool, overFirst);
  PressQueue queue;
  std::vector<std::string> seen;
  bool endOnWindowThread = false;
  queue.SetCatchUp([&] { seen.push_back("caught up"); });
  const Reply reply = Reply::Pending();
  if (overFirst) reply.Finish(ReplyEnd::kAnswered);
  queue.Await(reply, [&](const Reply& r) {
    endOnWindowThread = QThread::currentThread() == thread();
    seen.push_back(r.Answered() ? "answered" : "not answered");
  });
  queue.Press([&] { seen.push_back("press 1"); });
  queue.Press([&] { seen.push_back("press 2"); });
  QCOMPARE(queue.Held(), 2);
  QVERIFY(queue.InTransaction());
  if (!overFirst) std::thread([reply] { reply.Finish(ReplyEnd::kAnswered); }).join();
  QCOMPARE(seen, std::vector<std::string>{});  // nothing runs inside the call that ended it
  QTRY_COMPARE(seen.size(), size_t(4));
  QCOMPARE(seen, (std::vector<std::string>{"caught up", "answered", "press 1", "press 2"}));
  QVERIFY(endOnWindowThread);
  QVERIFY(!queue.InTransaction());
}

// A sub-window's press that warns before it sends (a box of its own, with
// its own event loop) holds the presses made meanwhile.
void PressQueueTest::APressMadeWhileARequestIsMadeRunsAfterItsEnd() {
  QObject window;
  auto* queue = new PressQueue(&window);
  std::vector<std::string> seen;
  PressQueue::RequestOn(&window, [&] {
    PressQueue::PressOn(&window, [&] { seen.push_back("press"); });
    seen.push_back("request made");
    return Reply();  // nothing sent
  });
  QCOMPARE(queue->Held(), 1);
  QTRY_COMPARE(seen.size(), size_t(2));
  QCOMPARE(seen, (std::vector<std::string>{"request made", "press"}));
}

void PressQueueTest::AnEndToldAfterTheQueueIsGoneIsDropped() {
  const Reply reply = Reply::Pending();
  bool ran = false;
  {
    PressQueue queue;
    queue.Await(reply, [&](const Reply&) { ran = true; });
  }
  std::thread([reply] { reply.Finish(ReplyEnd::kFailed); }).join();
  QTest::qWait(0);  // serves what was posted, if anything
  QVERIFY(!ran);
}

QTEST_MAIN(PressQueueTest)
#include "PressQueueTest.moc"
