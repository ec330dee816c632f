/*
 * Carries values between the line worker and the window without touching a control from the
 * worker. Box texts are copied into strings under mutex_ as they change, and the read methods
 * return those copies; display calls capture their values and go through UiCallQueue. The same
 * mutex guards the stop flag, on which Wait() sleeps through a condition variable so that Stop()
 * can cut it short.
 */
#include "ui/ConsoleViewAdapter.h"

#include <chrono>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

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
      failLog_(failEdit_, queue) {
  Mirror(controls_.address, &address_);
  Mirror(controls_.port, &port_);
  Mirror(controls_.baud, &baud_);
}

// A null box is skipped and its text stays empty. The first copy is made by hand because the
// signals report only later changes. mirrors_ is the last member, so it is destroyed first and
// cuts the connections while the mutex and the strings still exist.
void ConsoleViewAdapter::Mirror(QComboBox* box, std::string* text) {
  if (box == nullptr) return;
  const auto copy = [this, box, text] {
    std::lock_guard<std::mutex> lock(mutex_);
    *text = box->currentText().toStdString();
  };
  copy();
  QObject::connect(box, &QComboBox::currentTextChanged, &mirrors_, copy);
  QObject::connect(box, &QComboBox::editTextChanged, &mirrors_, copy);
}

void ConsoleViewAdapter::SetRefreshHandlers(Refresh alarm, Refresh data) {
  refreshAlarm_ = std::move(alarm);
  refreshData_ = std::move(data);
}

void ConsoleViewAdapter::SetLostHandler(std::function<void()> lost) { lost_ = std::move(lost); }

std::string ConsoleViewAdapter::ReadAddressText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return address_;
}

std::string ConsoleViewAdapter::ReadPortName() {
  std::lock_guard<std::mutex> lock(mutex_);
  return port_;
}

std::string ConsoleViewAdapter::ReadBaudText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return baud_;
}

void ConsoleViewAdapter::SetText(QLineEdit* edit, const QString& text) {
  queue_.Post([edit, text] { edit->setText(text); });
}

void ConsoleViewAdapter::ShowStatus(const std::string& text) {
  SetText(controls_.status, QString::fromStdString(text));
}

void ConsoleViewAdapter::ShowSentCount(uint32_t n) { SetText(controls_.sent, QString::number(n)); }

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
  queue_.Post([send = controls_.send] { send->setEnabled(true); });
}

// The records are copied into the posted call, so the caller may change its own before the window
// is redrawn. With no handler set, the call does nothing when it runs.
void ConsoleViewAdapter::RefreshAlarmWindow(const DeviceRecords& records) {
  queue_.Post([this, records] {
    if (refreshAlarm_) refreshAlarm_(records);
  });
}

void ConsoleViewAdapter::RefreshDataWindow(const DeviceRecords& records) {
  queue_.Post([this, records] {
    if (refreshData_) refreshData_(records);
  });
}

// Posted, not waited for: the receive thread reporting it must be free to
// end while the window closes the port.
void ConsoleViewAdapter::LinkLost() {
  queue_.Post([this] {
    if (lost_) lost_();
  });
}

// A negative time counts as zero. The predicate ends the wait at once when the stop came earlier,
// and it ignores spurious wake-ups.
void ConsoleViewAdapter::Wait(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  stopped_.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return stop_; });
}

void ConsoleViewAdapter::Stop() {
  {
    // Set under the lock, so a waiter between testing stop_ and falling asleep cannot miss the
    // notification.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
}

bool ConsoleViewAdapter::StopRequested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

}  // namespace zelvan
