// The console: the program's one main window. It owns the connection to the
// device (ConsoleCore) and shows the port settings, the manual command, the
// three traffic logs and the statistics; it opens the five sub-windows.
// Every control carries its control id as object name.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

#include <QDialog>
#include <QPointer>
#include <QString>

#include "ui/windows/AlarmCheckDlg.h"
#include "ui/console/ConsoleViewAdapter.h"
#include "ui/console/RememberedState.h"
#include "ui/windows/DataMonitDlg.h"
#include "ui/windows/PlanDlg.h"
#include "ui/common/SubWindowPlacer.h"
#include "ui/console/UiCallQueue.h"
#include "util/UtcClock.h"

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class DatePicker;
class MqttStateLabel;

namespace zelvan {
class ConsoleCore;
class MqttPublisher;
class PressQueue;
}

class ConsoleInsights;

class ZelvanDlg : public QDialog {
  Q_OBJECT

 public:
  // Control ids of the console's template.
  enum ControlId {
    kStatusQuery = 1000,
    kAlarmQuery = 1001,
    kParameterSet = 1002,
    kDatePicker = 1003,
    kPortBox = 1005,
    kBaudBox = 1006,
    kPortButton = 1007,
    kAddressBox = 1008,
    kCommandBox = 1009,
    kSendButton = 1011,
    kStatusEdit = 1014,
    kPollButton = 1016,
    kSendLog = 1017,
    kReceiveLog = 1018,
    kFailRecord = 1019,
    kPortStatus = 1046,
    kClearSend = 1053,
    kSaveSend = 1054,
    kClearReceive = 1055,
    kSaveReceive = 1056,
    kClearFail = 1057,
    kSaveFail = 1058,
    kReadParameters = 1091,
    kClearStats = 1119,
    kSentCount = 1124,
    kAnsweredCount = 1125,
    kFailureCount = 1126,
    kFailureRate = 1127,
    kVersionInfo = 1128,
    kOutputControl = 1129,
    // Beyond the template: after its controls in keyboard order.
    kTrendButton = 2001,
    kStatsDetail = 2002,
    kFastMode = 2003,
    kRecordButton = 2004,
    kRecordState = 2005,
    kMqttState = 2006,
    kReconnect = 2007,
    kPlanButton = 2008,
    kListen = 2009,
  };

  explicit ZelvanDlg(QWidget* parent = nullptr);
  ~ZelvanDlg() override;

  QWidget* Control(int id) const;
  zelvan::ConsoleCore& Console() { return *core_; }
  // Presets the port box (the demo's --port).
  void SetPortName(const QString& name);
  QString PortName() const;
  // Publishes the console's records through `publisher`, one more of the
  // core's standard subscribers, until the console closes, the broker's
  // state shown beside the recording's; `where` names the broker and the
  // topics.
  void Publish(std::unique_ptr<zelvan::MqttPublisher> publisher, const QString& where);
  // What an earlier run left, and what this one leaves for the next.
  void Restore(const RememberedState& state);
  RememberedState Remembered() const;
  // The port box lists the adapters found under `devDir` (/dev by default).
  void SetDeviceFolder(const QString& devDir);
  // Writes a log's text to `path` as UTF-8; false (and a message box) when
  // the file cannot be written.
  bool SaveLogTo(int logId, const QString& path);
  QAction* AboutAction() const { return aboutAction_; }
  DataMonitDlg* DataWindow() const { return dataWindow_; }
  AlarmCheckDlg* AlarmWindow() const { return alarmWindow_; }
  PlanDlg* PlanWindow() const { return planWindow_; }
  ConsoleInsights& Insights() const { return *insights_; }
  zelvan::PressQueue& Presses() const { return *presses_; }
  // True while a transaction or a modal window started here is under way;
  // a close asked for meanwhile waits for its end.
  bool Busy() const;
  // Shows at once what the line worker has posted so far.
  void ServeLine();

 public slots:
  void ShowAbout();

 protected:
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The file a log is saved into; empty when the operator cancels.
  virtual QString AskSavePath(int logId);
  // The folder a recording goes under; empty when the operator cancels.
  virtual QString AskRecordFolder();
  // A message box with an OK button only, captioned with the console's title.
  void ShowMessage(const QString& text, const QString& details = {});
  // Runs a window over the console; the console has the keys again after.
  void ExecOver(QDialog& window);

 private:
  // A traffic log with its two buttons.
  struct LogPane {
    int logId;
    int clearId;
    int saveId;
    QPlainTextEdit* log = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* save = nullptr;
  };

  void BuildControls();
  QWidget* BuildTopRow();
  QGroupBox* BuildPortGroup();
  QGroupBox* BuildManualGroup();
  QGroupBox* BuildAutoGroup();
  QGroupBox* BuildLogGroup(const QString& title, LogPane& pane);
  QGroupBox* BuildStatsGroup();
  QLabel* MakeLabel(const QString& text, QWidget* buddy);
  QPushButton* MakeButton(int id, const QString& text);
  QComboBox* MakeEditableBox(int id);
  template <class Widget>
  Widget* Register(int id, Widget* widget);
  void SetTabOrder();
  void ConnectButtons();
  void CreateCore();
  void TearDown();

  static void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled);
  void ShowPortOpen(bool open);
  QPlainTextEdit* Log(int logId) const;
  void RunBusy(const std::function<void()>& work);
  // Polling, recording or a plan under way.
  bool Running() const;
  // Whether a key that closes the console may: asked while it is Running().
  bool MayEndByKey();
  void FinishPendingClose();

  void OnPortButton();
  void OpenPort();
  void ClosePort();
  void ShowPortClosed(const QString& status);
  void OnLinkLost();
  void ShowAway();
  void OnLinkBack();
  void OnReconnectBox(bool on);
  void GiveUpReconnecting();
  void OnSend();
  void OnReadParameters();
  void OnPollButton();
  void OnStatusQuery();
  void OnAlarmQuery();
  // Opens the test-plan window, or brings the open one to the front.
  void OnPlanButton();
  template <class Window>
  void RunModal();
  void OnSaveLog(int logId);
  int SelectedCommand() const;
  void OnRecordButton();
  void ShowRecordingState();
  void OnRecordingFailed(const QString& reason);

  // The controls, all children of this window, by row.
  QPushButton* statusQuery_ = nullptr;
  QPushButton* alarmQuery_ = nullptr;
  QPushButton* parameterSet_ = nullptr;
  QPushButton* versionInfo_ = nullptr;
  QPushButton* outputControl_ = nullptr;
  QPushButton* trendButton_ = nullptr;
  QPushButton* planButton_ = nullptr;
  DatePicker* datePicker_ = nullptr;

  QComboBox* portBox_ = nullptr;
  QComboBox* baudBox_ = nullptr;
  QPushButton* portButton_ = nullptr;
  QLabel* portStatus_ = nullptr;
  QCheckBox* reconnect_ = nullptr;
  // 监听: the port opens read-only and the line another master drives is
  // heard; nothing that would send can be pressed meanwhile.
  QCheckBox* listen_ = nullptr;

  QComboBox* addressBox_ = nullptr;
  QComboBox* commandBox_ = nullptr;
  QPushButton* sendButton_ = nullptr;
  QLineEdit* statusEdit_ = nullptr;

  QPushButton* pollButton_ = nullptr;
  QPushButton* readParameters_ = nullptr;
  QCheckBox* fastMode_ = nullptr;
  QPushButton* recordButton_ = nullptr;
  QLabel* recordState_ = nullptr;
  MqttStateLabel* mqttState_ = nullptr;

  LogPane sendPane_{kSendLog, kClearSend, kSaveSend};
  LogPane receivePane_{kReceiveLog, kClearReceive, kSaveReceive};
  LogPane failPane_{kFailRecord, kClearFail, kSaveFail};

  QLineEdit* sentCount_ = nullptr;
  QLineEdit* answeredCount_ = nullptr;
  QLineEdit* failureCount_ = nullptr;
  QLineEdit* failureRate_ = nullptr;
  QPushButton* clearStats_ = nullptr;
  QPushButton* statsDetail_ = nullptr;

  // Only for Control(id), which finds a control by its id from outside.
  std::map<int, QWidget*> controls_;
  zelvan::PressQueue* presses_ = nullptr;  // child of this window
  QAction* aboutAction_ = nullptr;
  zelvan::SystemUtcClock clock_;
  std::unique_ptr<zelvan::UiCallQueue> queue_;
  std::unique_ptr<zelvan::ConsoleViewAdapter> view_;
  std::unique_ptr<zelvan::ConsoleCore> core_;
  QPointer<DataMonitDlg> dataWindow_;
  QPointer<AlarmCheckDlg> alarmWindow_;
  std::unique_ptr<zelvan::plan::PlanSession> planSession_;  // runs on core_'s line worker
  QPointer<PlanDlg> planWindow_;
  QString openPortName_;  // the port as last opened, for the plan's report
  ConsoleInsights* insights_ = nullptr;  // child of this window
  SubWindowPlacer placer_{*this};
  RememberedState restored_;
  QStringList recentPorts_;  // most recent first
  QString recordFolder_;     // where the folder dialog starts
  QString devDir_ = QStringLiteral("/dev");
  int busyDepth_ = 0;
  // The window shows the port as away: lost while 断线重连 is ticked, and
  // tried again by the core until it is back.
  bool away_ = false;
  bool closePending_ = false;
  int pendingResult_ = Rejected;
};
