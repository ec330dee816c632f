// The console's controls, built in code and laid out as the template has
// them: typed members named for their role, each carrying its control id as
// object name (tests find a control by it), the keyboard going through them
// in the template's order and through the ones beyond it after. What the
// controls do is wired by the window and its panels.
#pragma once

#include <initializer_list>

#include <QCoreApplication>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class DatePicker;
class MqttStateLabel;

class ConsoleLayout {
  // The console's texts stay in one catalogue context, whichever class
  // shows them.
  Q_DECLARE_TR_FUNCTIONS(ZelvanDlg)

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

  // A traffic log with its two buttons.
  struct LogPane {
    int logId;
    int clearId;
    int saveId;
    QPlainTextEdit* log = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* save = nullptr;
  };

  // Builds every control into `window`, in its start state.
  explicit ConsoleLayout(QDialog& window);
  ConsoleLayout(const ConsoleLayout&) = delete;
  ConsoleLayout& operator=(const ConsoleLayout&) = delete;

  static void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled);
  // The log of `logId`; nullptr for another id.
  QPlainTextEdit* Log(int logId) const;

  // The controls, all children of the window, by row.
  QPushButton* statusQuery = nullptr;
  QPushButton* alarmQuery = nullptr;
  QPushButton* parameterSet = nullptr;
  QPushButton* versionInfo = nullptr;
  QPushButton* outputControl = nullptr;
  QPushButton* trendButton = nullptr;
  QPushButton* planButton = nullptr;
  DatePicker* datePicker = nullptr;

  QComboBox* portBox = nullptr;
  QComboBox* baudBox = nullptr;
  QPushButton* portButton = nullptr;
  QLabel* portStatus = nullptr;
  QCheckBox* reconnect = nullptr;
  // 监听: the port opens read-only and the line another master drives is
  // heard; nothing that would send can be pressed meanwhile.
  QCheckBox* listen = nullptr;

  QComboBox* addressBox = nullptr;
  QComboBox* commandBox = nullptr;
  QPushButton* sendButton = nullptr;
  QLineEdit* statusEdit = nullptr;

  QPushButton* pollButton = nullptr;
  QPushButton* readParameters = nullptr;
  QCheckBox* fastMode = nullptr;
  QPushButton* recordButton = nullptr;
  QLabel* recordState = nullptr;
  MqttStateLabel* mqttState = nullptr;

  LogPane sendPane{kSendLog, kClearSend, kSaveSend};
  LogPane receivePane{kReceiveLog, kClearReceive, kSaveReceive};
  LogPane failPane{kFailRecord, kClearFail, kSaveFail};

  QLineEdit* sentCount = nullptr;
  QLineEdit* answeredCount = nullptr;
  QLineEdit* failureCount = nullptr;
  QLineEdit* failureRate = nullptr;
  QPushButton* clearStats = nullptr;
  QPushButton* statsDetail = nullptr;

  QAction* aboutAction = nullptr;

 private:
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

  QDialog& window_;
};
