// The console's controls as the core sees them. Calls from the poll thread
// are carried over to the user-interface thread and wait for it there; a
// transaction's wait on the user-interface thread keeps the window painting
// and serving those calls while the operator's input stays queued, as the
// blocked window of a button's transaction would hold it.
#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "transaction/ConsoleView.h"
#include "ui/LogEdit.h"
#include "ui/QueuedLogView.h"

class QComboBox;
class QEventLoop;
class QObject;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelvan {

class UiCallQueue;

class ConsoleViewAdapter final : public ConsoleView {
 public:
  // The window's controls; all belong to the window and outlive the adapter.
  struct Controls {
    QComboBox* address = nullptr;  // 1008
    QComboBox* port = nullptr;     // 1005
    QComboBox* baud = nullptr;     // 1006
    QLineEdit* status = nullptr;   // 1014
    QLineEdit* sent = nullptr;     // 1124
    QLineEdit* answered = nullptr; // 1125
    QLineEdit* failures = nullptr; // 1126
    QLineEdit* rate = nullptr;     // 1127
    QPushButton* send = nullptr;   // 1011
    QPlainTextEdit* sendLog = nullptr;     // 1017
    QPlainTextEdit* receiveLog = nullptr;  // 1018
    QPlainTextEdit* failRecord = nullptr;  // 1019
  };

  ConsoleViewAdapter(const Controls& controls, UiCallQueue& queue);

  // What "refresh the open window" means; run on the user-interface thread.
  void SetRefreshHandlers(std::function<void()> alarm, std::function<void()> data);
  // What to do when the line goes away by itself; run later from
  // `context`'s event loop, never inside the call that reports it.
  void SetLostHandler(QObject* context, std::function<void()> lost);
  // True while a transaction waits on the user-interface thread.
  bool InUiWait() const { return uiWaitDepth_ > 0; }

  std::string ReadAddressText() override;
  std::string ReadPortName() override;
  std::string ReadBaudText() override;

  void ShowStatus(const std::string& text) override;
  void ShowSentCount(uint32_t n) override;
  void ShowAnsweredCount(uint32_t n) override;
  void ShowFailureCount(uint32_t n) override;
  void ShowFailureRate(const std::string& text) override;
  void EnableSendButton() override;

  LogView& SendLog() override { return sendLog_; }
  LogView& ReceiveLog() override { return receiveLog_; }
  LogView& FailRecord() override { return failLog_; }

  void RefreshAlarmWindow() override;
  void RefreshDataWindow() override;

  void LinkLost() override;
  void Wait(int ms) override;
  void WaitForFrame(int ms, RxRingBuffer& rx) override;
  void ServePending() override;

 private:
  std::string ReadText(QComboBox* box);
  void SetText(QLineEdit* edit, const QString& text);
  void WaitServingUi(int ms, RxRingBuffer* rx = nullptr);
  void OnFrameWhole();

  Controls controls_;
  UiCallQueue& queue_;
  LogEdit sendEdit_;
  LogEdit receiveEdit_;
  LogEdit failEdit_;
  QueuedLogView sendLog_;
  QueuedLogView receiveLog_;
  QueuedLogView failLog_;
  std::function<void()> refreshAlarm_;
  std::function<void()> refreshData_;
  QObject* lostContext_ = nullptr;
  std::function<void()> lost_;
  int uiWaitDepth_ = 0;  // user-interface thread only
  // The fast-mode wait under way on the user-interface thread, and what it
  // waits on; user-interface thread only.
  QEventLoop* frameLoop_ = nullptr;
  RxRingBuffer* frameRx_ = nullptr;
  QObject wake_;  // receives the receive thread's word that a frame is whole
};

}  // namespace zelvan
