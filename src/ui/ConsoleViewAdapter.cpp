#include "ui/ConsoleViewAdapter.h"

#include <chrono>
#include <thread>

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/UiCallQueue.h"

namespace zelvan {

ConsoleViewAdapter::ConsoleViewAdapter(const Controls& controls, UiCallQueue& queue)
    : controls_(controls),
      queue_(queue),
      sendEdit_(controls.sendLog),
      receiveEdit_(controls.receiveLog),
      failEdit_(controls.failRecord),
      sendLog_(sendEdit_, queue),
      receiveLog_(receiveEdit_, queue),
      failLog_(failEdit_, queue) {}

void ConsoleViewAdapter::SetRefreshHandlers(std::function<void()> alarm,
                                            std::function<void()> data) {
  refreshAlarm_ = std::move(alarm);
  refreshData_ = std::move(data);
}

std::string ConsoleViewAdapter::ReadText(QComboBox* box) {
  std::string text;
  queue_.Run([&] { text = box->currentText().toStdString(); });
  return text;
}

void ConsoleViewAdapter::SetText(QLineEdit* edit, const QString& text) {
  queue_.Run([&] { edit->setText(text); });
}

std::string ConsoleViewAdapter::ReadAddressText() { return ReadText(controls_.address); }
std::string ConsoleViewAdapter::ReadPortName() { return ReadText(controls_.port); }
std::string ConsoleViewAdapter::ReadBaudText() { return ReadText(controls_.baud); }

void ConsoleViewAdapter::ShowStatus(const std::string& text) {
  SetText(controls_.status, QString::fromStdString(text));
}

void ConsoleViewAdapter::ShowSentCount(uint32_t n) {
  SetText(controls_.sent, QString::number(n));
}

void ConsoleViewAdapter::ShowAnsweredCount(uint32_t n) {
  SetText(controls_.answered, QString::number(n));
}

void ConsoleViewAdapter::ShowFailureCount(uint32_t n) {
  SetText(controls_.failures, QString::number(n));
}

void ConsoleViewAdapter::ShowFailureRate(const std::string& text) {
  SetText(controls_.rate, QString::fromStdString(text));
}

void ConsoleViewAdapter::EnableSendButton() {
  queue_.Run([&] { controls_.send->setEnabled(true); });
}

void ConsoleViewAdapter::RefreshAlarmWindow() {
  queue_.Run([&] {
    if (refreshAlarm_) refreshAlarm_();
  });
}

void ConsoleViewAdapter::RefreshDataWindow() {
  queue_.Run([&] {
    if (refreshData_) refreshData_();
  });
}

void ConsoleViewAdapter::SetLostHandler(QObject* context, std::function<void()> lost) {
  lostContext_ = context;
  lost_ = std::move(lost);
}

// Posted, not waited for: the receive thread reporting it must be free to
// end while the window closes the port.
void ConsoleViewAdapter::LinkLost() {
  if (lostContext_ == nullptr || !lost_) return;
  QMetaObject::invokeMethod(lostContext_, lost_, Qt::QueuedConnection);
}

void ConsoleViewAdapter::Wait(int ms) {
  if (queue_.OnUiThread()) {
    WaitServingUi(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ConsoleViewAdapter::WaitForFrame(int ms, RxRingBuffer& rx) {
  if (!queue_.OnUiThread()) {
    ConsoleView::WaitForFrame(ms, rx);
    return;
  }
  // The receive thread only posts word; the loop quits here, if the frame
  // is still whole and this wait is still the one under way.
  rx.SetFrameListener([this] {
    QMetaObject::invokeMethod(&wake_, [this] { OnFrameWhole(); }, Qt::QueuedConnection);
  });
  if (!rx.HoldsFrame()) WaitServingUi(ms, &rx);
  rx.SetFrameListener({});
}

void ConsoleViewAdapter::OnFrameWhole() {
  if (frameLoop_ != nullptr && frameRx_ != nullptr && frameRx_->HoldsFrame()) frameLoop_->quit();
}

// Paints, timers and queued calls go on; keys and mouse clicks wait in the
// window system's queue until the transaction is over. With `rx`, a whole
// frame arriving ends the wait early.
void ConsoleViewAdapter::WaitServingUi(int ms, RxRingBuffer* rx) {
  ++uiWaitDepth_;
  queue_.ServePending();
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(ms > 0 ? ms : 0);
  QEventLoop* outerLoop = frameLoop_;
  RxRingBuffer* outerRx = frameRx_;
  frameLoop_ = rx != nullptr ? &loop : nullptr;
  frameRx_ = rx;
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  frameLoop_ = outerLoop;
  frameRx_ = outerRx;
  --uiWaitDepth_;
}

void ConsoleViewAdapter::ServePending() { queue_.ServePending(); }

}  // namespace zelvan
