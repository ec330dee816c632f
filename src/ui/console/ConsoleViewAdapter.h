// What the console's view shows, for the window's controls. A call from
// the line worker leaves its values in state the window takes at the
// screen's pace (the latest count, status and records; the logs' lines as
// the boxes would keep them) and returns at once, so the worker never
// waits for the window, and however fast the line, the window neither
// falls behind nor holds more than it can show.
#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "console/ConsoleView.h"
#include "ui/console/FramePacer.h"
#include "ui/console/LatestShows.h"
#include "ui/console/LogBatch.h"
#include "ui/console/LogEdit.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelvan {

class UiCallQueue;

class ConsoleViewAdapter final : public ConsoleView {
 public:
  // The window's controls; all belong to the window and outlive the adapter.
  struct Controls {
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
  using Refresh = std::function<void(const DeviceRecords&)>;

  ConsoleViewAdapter(const Controls& controls, UiCallQueue& queue);
  ~ConsoleViewAdapter() override;

  // What "refresh the open window" means; run on the user-interface thread.
  void SetRefreshHandlers(Refresh alarm, Refresh data);
  // What to do when the line goes away by itself; run later on the
  // user-interface thread, never inside the call that reports it.
  void SetLostHandler(std::function<void()> lost);
  // What to do when a port that was tried again is back; as above.
  void SetBackHandler(std::function<void()> back);
  // User-interface thread: shows at once what the worker has reported.
  void Flush();
  // Times the window has taken what the worker reported.
  int Flushes() const { return pacer_.Flushes(); }

  void ShowStatus(const std::string& text) override;
  void ShowSentCount(uint32_t n) override;
  void ShowAnsweredCount(uint32_t n) override;
  void ShowFailureCount(uint32_t n) override;
  void ShowFailureRate(const std::string& text) override;
  void EnableSendButton() override;

  LogView& SendLog() override { return sendLog_; }
  LogView& ReceiveLog() override { return receiveLog_; }
  LogView& FailRecord() override { return failLog_; }

  void RefreshAlarmWindow(const DeviceRecords& records) override;
  void RefreshDataWindow(const DeviceRecords& records) override;

  void LinkLost() override;
  void LinkBack() override;

 private:
  void MakeFiguresOpaque();
  void Show(const LatestShows::Shows& shows);
  static void ShowLog(LogBatch& log, LogEdit& edit);

  Controls controls_;
  bool figuresOpaque_ = false;  // the figure boxes fill their own background
  UiCallQueue& queue_;
  FramePacer pacer_;  // before what wakes it
  LatestShows shows_;
  LogEdit sendEdit_;
  LogEdit receiveEdit_;
  LogEdit failEdit_;
  LogBatch sendLog_;
  LogBatch receiveLog_;
  LogBatch failLog_;
  Refresh refreshAlarm_;
  Refresh refreshData_;
  std::function<void()> lost_;
  std::function<void()> back_;
};

}  // namespace zelvan
