#include "ui/console/ZelvanDlg.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/console/AboutDlg.h"
#include "protocol/CommandSet.h"
#include "console/ConsoleCore.h"
#include "ui/windows/AlarmCheckDlg.h"
#include "ui/console/ConsoleInsights.h"
#include "ui/console/MqttStateLabel.h"
#include "insight/mqtt/MqttPublisher.h"
#include "ui/windows/DataMonitDlg.h"
#include "ui/windows/DatePicker.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FileDialog.h"
#include "ui/console/OpenFailureText.h"
#include "ui/console/PortListModel.h"
#include "ui/console/PortNameEdit.h"
#include "ui/console/RecentPorts.h"
#include "ui/windows/OutPutControlDlg.h"
#include "ui/common/PressQueue.h"
#include "ui/common/ProtocolTexts.h"
#include "ui/windows/ParameterSetDlg.h"
#include "ui/windows/PlanDlg.h"
#include "plan/PlanSession.h"
#include "ui/common/TemplateFont.h"
#include "ui/windows/VersionDlg.h"
#include "util/NumberFormat.h"

// The icon lives in a static library, whose resource initialiser the linker
// would otherwise drop. Outside any namespace, as the macro requires.
static void InitZelvanResources() { Q_INIT_RESOURCE(zelvan); }

using zelvan::ConsoleCore;
using zelvan::ConsoleViewAdapter;
using zelvan::OpenFailureText;
using zelvan::UiCallQueue;

namespace {

const char* const kOpenPort = QT_TRANSLATE_NOOP("ZelvanDlg", "打开串口");
const char* const kClosePort = QT_TRANSLATE_NOOP("ZelvanDlg", "关闭串口");
const char* const kStartPolling = QT_TRANSLATE_NOOP("ZelvanDlg", "自动读取实时数据");
const char* const kStopPolling = QT_TRANSLATE_NOOP("ZelvanDlg", "停止读取实时数据");
const char* const kStartRecording = QT_TRANSLATE_NOOP("ZelvanDlg", "开始记录");
const char* const kStopRecording = QT_TRANSLATE_NOOP("ZelvanDlg", "停止记录");

}  // namespace

ZelvanDlg::ZelvanDlg(QWidget* parent) : QDialog(parent) {
  InitZelvanResources();
  setWindowTitle(QStringLiteral("NorvikV00_SCI"));
  setWindowIcon(QIcon(QStringLiteral(":/zelvan/zelvan.png")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setFont(zelvan::TemplateFont::Song(10));
  BuildControls();
  SetTabOrder();
  CreateCore();
  ConnectButtons();
  resize(zelvan::DialogUnits::ToPixels(font(), 403, 430).expandedTo(minimumSizeHint()));
  // In the screen's corner, not its middle: the sub-windows then find room
  // beside and below the console rather than over its controls.
  move(screen()->availableGeometry().topLeft());
}

ZelvanDlg::~ZelvanDlg() { TearDown(); }

// The line worker ends at the transaction under way, its wait cut short,
// before any window or record goes away; what it posted after is dropped.
void ZelvanDlg::TearDown() {
  if (!core_) return;
  core_->RequestStop();
  core_->StopPolling();
  delete dataWindow_.data();
  delete alarmWindow_.data();
  delete planWindow_.data();
  planSession_.reset();  // its transaction under way was cut short with the others
  delete insights_;  // leaves the core, ends a recording
  insights_ = nullptr;
  mqttState_->Watch(nullptr, {});
  core_.reset();  // a publisher sends what waits, for a bounded moment, and says offline
  queue_->Shutdown();
}

void ZelvanDlg::CreateCore() {
  presses_ = new zelvan::PressQueue(this);
  queue_ = std::make_unique<UiCallQueue>();
  ConsoleViewAdapter::Controls controls;
  controls.status = statusEdit_;
  controls.sent = sentCount_;
  controls.answered = answeredCount_;
  controls.failures = failureCount_;
  controls.rate = failureRate_;
  controls.send = sendButton_;
  controls.sendLog = sendPane_.log;
  controls.receiveLog = receivePane_.log;
  controls.failRecord = failPane_.log;
  view_ = std::make_unique<ConsoleViewAdapter>(controls, *queue_);
  view_->SetRefreshHandlers(
      [this](const zelvan::DeviceRecords& records) {
        if (alarmWindow_) alarmWindow_->Refresh(records);
      },
      [this](const zelvan::DeviceRecords& records) {
        if (dataWindow_) dataWindow_->Refresh(records);
      });
  // A lost line is handled like a press: after any transaction under way.
  view_->SetLostHandler([this] { presses_->Press([this] { OnLinkLost(); }); });
  view_->SetBackHandler([this] { presses_->Press([this] { OnLinkBack(); }); });
  core_ = std::make_unique<ConsoleCore>(*view_, clock_);
  // Every request goes to the address the box reads as it changes.
  const auto address = [this](const QString& text) {
    core_->SetAddress(static_cast<uint8_t>(zelvan::ReadDialogInt(text.toStdString()) & 0xFF));
  };
  address(addressBox_->currentText());
  connect(addressBox_, &QComboBox::currentTextChanged, this, address);
  connect(addressBox_, &QComboBox::editTextChanged, this, address);
  presses_->SetLine([core = core_.get()](std::function<void()> job) { return core->Post(std::move(job)); });
  // A press's end comes after what the line showed before it.
  presses_->SetCatchUp([queue = queue_.get()] { queue->ServePending(); });
  connect(presses_, &zelvan::PressQueue::TransactionsEnded, this, &ZelvanDlg::FinishPendingClose);
  insights_ = new ConsoleInsights(*core_, clock_, this, &placer_);
  planSession_ = std::make_unique<zelvan::plan::PlanSession>(*core_);
}

// --- controls ---

template <class Widget>
Widget* ZelvanDlg::Register(int id, Widget* widget) {
  widget->setObjectName(QString::number(id));
  controls_[id] = widget;
  return widget;
}

QWidget* ZelvanDlg::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

QPushButton* ZelvanDlg::MakeButton(int id, const QString& text) {
  return Register(id, new QPushButton(text, this));
}

// The template's boxes take typed text but never add it to their lists.
QComboBox* ZelvanDlg::MakeEditableBox(int id) {
  auto* box = Register(id, new QComboBox(this));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

QLabel* ZelvanDlg::MakeLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, this);
  label->setBuddy(buddy);
  return label;
}

void ZelvanDlg::BuildControls() {
  auto* root = new QVBoxLayout(this);
  root->addWidget(BuildTopRow());
  root->addWidget(BuildPortGroup());
  root->addWidget(BuildManualGroup());
  root->addWidget(BuildAutoGroup());
  // The logs and the statistics share two columns, so the groups line up.
  auto* grid = new QGridLayout;
  grid->addWidget(BuildLogGroup(tr("发送数据"), sendPane_), 0, 0);
  grid->addWidget(BuildLogGroup(tr("接收数据"), receivePane_), 0, 1);
  grid->addWidget(BuildStatsGroup(), 1, 0);
  grid->addWidget(BuildLogGroup(tr("失败记录"), failPane_), 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 3);
  grid->setRowStretch(1, 2);
  root->addLayout(grid, 1);

  aboutAction_ = new QAction(tr("关于 Zelvan(&A)..."), this);
  aboutAction_->setShortcut(QKeySequence(Qt::Key_F1));
  aboutAction_->setShortcutContext(Qt::WindowShortcut);
  connect(aboutAction_, &QAction::triggered, this, &ZelvanDlg::ShowAbout);
  addAction(aboutAction_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

QWidget* ZelvanDlg::BuildTopRow() {
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(frame);
  statusQuery_ = MakeButton(kStatusQuery, tr("状态查询"));
  alarmQuery_ = MakeButton(kAlarmQuery, tr("报警查询"));
  parameterSet_ = MakeButton(kParameterSet, tr("参数设置"));
  versionInfo_ = MakeButton(kVersionInfo, tr("版本信息"));
  outputControl_ = MakeButton(kOutputControl, tr("输出控制"));
  trendButton_ = MakeButton(kTrendButton, tr("趋势曲线"));
  planButton_ = MakeButton(kPlanButton, tr("测试计划"));
  for (QWidget* button : {statusQuery_, alarmQuery_, parameterSet_, versionInfo_, outputControl_, trendButton_,
                          planButton_}) {
    row->addWidget(button);
  }
  // The two beyond the template give way first, so the row keeps the
  // template's width: as narrow as their text allows, not the style's 80 px.
  for (QPushButton* button : {trendButton_, planButton_}) {
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
  }
  row->addStretch(1);
  datePicker_ = Register(kDatePicker, new DatePicker(QDate::currentDate(), this));
  row->addWidget(datePicker_);
  SetEnabled({statusQuery_, alarmQuery_, parameterSet_, versionInfo_, outputControl_}, false);
  return frame;
}

QGroupBox* ZelvanDlg::BuildPortGroup() {
  auto* group = new QGroupBox(tr("串口设置"), this);
  auto* row = new QHBoxLayout(group);
  portBox_ = MakeEditableBox(kPortBox);
  portBox_->setLineEdit(new PortNameEdit(portBox_));
  portBox_->setModel(new PortListModel(portBox_));
  // A long name is cut in the box; the tool tip has it whole.
  connect(portBox_, &QComboBox::editTextChanged, portBox_, &QWidget::setToolTip);
  PortListModel::Fill(*portBox_, recentPorts_, devDir_);
  portBox_->setMinimumContentsLength(8);
  baudBox_ = MakeEditableBox(kBaudBox);
  baudBox_->addItems({"1200", "2400", "4800", "9600", "19200"});
  baudBox_->setCurrentIndex(baudBox_->findText(QStringLiteral("9600")));
  portStatus_ = Register(kPortStatus, new QLabel(QString(19, QLatin1Char(' ')), this));
  row->addWidget(MakeLabel(tr("串口号："), portBox_));
  row->addWidget(portBox_, 1);
  row->addWidget(MakeLabel(tr("波特率："), baudBox_));
  row->addWidget(baudBox_);
  portButton_ = MakeButton(kPortButton, tr(kOpenPort));
  row->addWidget(portButton_);
  row->addWidget(portStatus_, 1);
  reconnect_ = Register(kReconnect, new QCheckBox(tr("断线重连"), this));
  reconnect_->setToolTip(tr("串口断开后每秒按同一名称重新打开，轮询在原处继续"));
  row->addWidget(reconnect_);
  listen_ = Register(kListen, new QCheckBox(tr("监听"), this));
  listen_->setToolTip(tr("只听不发：串口只读打开，线上另一主机的请求和应答填入日志、数据窗口、统计和趋势"));
  row->addWidget(listen_);
  return group;
}

void ZelvanDlg::SetDeviceFolder(const QString& devDir) {
  devDir_ = devDir;
  PortListModel::Fill(*portBox_, recentPorts_, devDir_);
}

// The template's start state stays: the port box shows COM1 and the baud
// box 9600; the ports opened before join the list. The boxes beyond the
// template start as they were left.
void ZelvanDlg::Restore(const RememberedState& state) {
  restored_ = state;
  recentPorts_ = RecentPorts::Sane(state.recentPorts);
  PortListModel::Fill(*portBox_, recentPorts_, devDir_);
  fastMode_->setChecked(state.fastMode);
  reconnect_->setChecked(state.reconnect);
  recordFolder_ = state.recordFolder;
  placer_.RestorePlaces(state.windowPlaces);
}

RememberedState ZelvanDlg::Remembered() const {
  RememberedState state = restored_;  // keeps what this window does not set (the language)
  state.recentPorts = recentPorts_;
  state.fastMode = fastMode_->isChecked();
  state.reconnect = reconnect_->isChecked();
  state.recordFolder = recordFolder_;
  state.windowPlaces = placer_.Places();
  return state;
}

QGroupBox* ZelvanDlg::BuildManualGroup() {
  auto* group = new QGroupBox(tr("手动调试"), this);
  auto* row = new QHBoxLayout(group);
  addressBox_ = MakeEditableBox(kAddressBox);
  for (int n = 0; n < 16; ++n) addressBox_->addItem(QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')));
  addressBox_->setCurrentIndex(1);
  commandBox_ = MakeEditableBox(kCommandBox);
  for (const char* item : zelvan::kCommandItems) commandBox_->addItem(zelvan::ProtocolTexts::Translate(item));
  commandBox_->setCurrentIndex(0);
  statusEdit_ = Register(kStatusEdit, new QLineEdit(this));
  statusEdit_->setReadOnly(true);
  statusEdit_->setMaximumWidth(statusEdit_->fontMetrics().horizontalAdvance(QStringLiteral("FALSE")) * 2);
  row->addWidget(MakeLabel(tr("命令地址："), addressBox_));
  row->addWidget(addressBox_);
  row->addWidget(MakeLabel(tr("命令序号："), commandBox_));
  row->addWidget(commandBox_, 1);
  sendButton_ = MakeButton(kSendButton, tr("发送命令"));
  sendButton_->setEnabled(false);
  row->addWidget(sendButton_);
  row->addWidget(statusEdit_);
  return group;
}

QGroupBox* ZelvanDlg::BuildAutoGroup() {
  auto* group = new QGroupBox(tr("自动测试"), this);
  auto* row = new QHBoxLayout(group);
  pollButton_ = MakeButton(kPollButton, tr(kStartPolling));
  readParameters_ = MakeButton(kReadParameters, tr("读取参数和版本"));
  fastMode_ = Register(kFastMode, new QCheckBox(tr("快速应答"), this));
  fastMode_->setToolTip(tr("应答一到即结束等待；新命令前丢弃残留数据"));
  recordButton_ = MakeButton(kRecordButton, tr(kStartRecording));
  recordState_ = Register(kRecordState, new QLabel(this));
  mqttState_ = Register(kMqttState, new MqttStateLabel(this));
  row->addWidget(pollButton_);
  row->addWidget(readParameters_);
  row->addWidget(fastMode_);
  row->addStretch(1);
  row->addWidget(recordButton_);
  row->addWidget(recordState_);
  row->addWidget(mqttState_);
  SetEnabled({pollButton_, readParameters_}, false);
  return group;
}

QGroupBox* ZelvanDlg::BuildLogGroup(const QString& title, LogPane& pane) {
  auto* group = new QGroupBox(title, this);
  auto* column = new QVBoxLayout(group);
  pane.log = Register(pane.logId, new QPlainTextEdit(this));
  pane.log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane.clear = MakeButton(pane.clearId, tr("清除"));
  pane.save = MakeButton(pane.saveId, tr("保存"));
  column->addWidget(pane.log, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(pane.clear);
  buttons->addWidget(pane.save);
  column->addLayout(buttons);
  return group;
}

QGroupBox* ZelvanDlg::BuildStatsGroup() {
  auto* group = new QGroupBox(tr("通讯统计"), this);
  auto* grid = new QGridLayout(group);
  const struct {
    int id;
    const char* label;
    QLineEdit** edit;
  } fields[] = {{kSentCount, QT_TR_NOOP("总发送数"), &sentCount_},
                {kAnsweredCount, QT_TR_NOOP("总应答数"), &answeredCount_},
                {kFailureCount, QT_TR_NOOP("通讯失败统计"), &failureCount_},
                {kFailureRate, QT_TR_NOOP("通讯失败概率"), &failureRate_}};
  int row = 0;
  for (const auto& field : fields) {
    auto* edit = Register(field.id, new QLineEdit(this));
    edit->setReadOnly(true);
    *field.edit = edit;
    grid->addWidget(MakeLabel(tr(field.label), edit), row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  grid->addWidget(new QLabel(QStringLiteral("%"), this), row - 1, 2);
  clearStats_ = MakeButton(kClearStats, tr("统计清零"));
  statsDetail_ = MakeButton(kStatsDetail, tr("统计详情"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clearStats_, 1);
  buttons->addWidget(statsDetail_, 1);
  grid->addLayout(buttons, row, 1);
  grid->setRowStretch(row + 1, 1);
  // A wider window widens the logs beside, not these boxes: the room left
  // in the group goes to an empty last column.
  grid->setColumnStretch(3, 1);
  return group;
}

void ZelvanDlg::SetTabOrder() {
  QWidget* const order[] = {
      statusQuery_,    alarmQuery_,       parameterSet_,    datePicker_,      portBox_,
      baudBox_,        portButton_,       addressBox_,      commandBox_,      sendButton_,
      statusEdit_,     pollButton_,       receivePane_.log, sendPane_.log,    sendPane_.clear,
      sendPane_.save,  receivePane_.clear, receivePane_.save, readParameters_, sentCount_,
      answeredCount_,  failureCount_,     failureRate_,     clearStats_,      versionInfo_,
      outputControl_,  failPane_.log,     failPane_.clear,  failPane_.save,
      trendButton_,    planButton_,       fastMode_,         recordButton_,    statsDetail_,
      reconnect_,      listen_};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void ZelvanDlg::ConnectButtons() {
  const std::pair<QPushButton*, void (ZelvanDlg::*)()> handlers[] = {
      {portButton_, &ZelvanDlg::OnPortButton},
      {sendButton_, &ZelvanDlg::OnSend},
      {readParameters_, &ZelvanDlg::OnReadParameters},
      {pollButton_, &ZelvanDlg::OnPollButton},
      {statusQuery_, &ZelvanDlg::OnStatusQuery},
      {alarmQuery_, &ZelvanDlg::OnAlarmQuery},
      {parameterSet_, &ZelvanDlg::RunModal<ParameterSetDlg>},
      {versionInfo_, &ZelvanDlg::RunModal<VersionDlg>},
      {outputControl_, &ZelvanDlg::RunModal<OutPutControlDlg>}};
  // Each goes through the press queue, so a press delivered while a
  // transaction waits (a timer, an accessibility action) runs after it.
  for (const auto& [button, handler] : handlers) {
    connect(button, &QPushButton::clicked, this,
            [this, handler = handler] { presses_->Press([this, handler] { (this->*handler)(); }); });
  }
  for (const LogPane* pane : {&sendPane_, &receivePane_, &failPane_}) {
    connect(pane->clear, &QPushButton::clicked, pane->log, &QPlainTextEdit::clear);
    connect(pane->save, &QPushButton::clicked, this, [this, id = pane->logId] { OnSaveLog(id); });
  }
  connect(clearStats_, &QPushButton::clicked, this, [this] {
    core_->ClearStats();  // the totals and the per-command figures
    queue_->ServePending();  // the zeros show at once, after what came before
  });
  connect(statsDetail_, &QPushButton::clicked, insights_, &ConsoleInsights::ShowStatsWindow);
  connect(trendButton_, &QPushButton::clicked, insights_, &ConsoleInsights::ShowTrendWindow);
  connect(planButton_, &QPushButton::clicked, this, &ZelvanDlg::OnPlanButton);
  connect(fastMode_, &QCheckBox::toggled, this, [this](bool on) { core_->SetFastMode(on); });
  connect(reconnect_, &QCheckBox::toggled, this, &ZelvanDlg::OnReconnectBox);
  connect(recordButton_, &QPushButton::clicked, this, &ZelvanDlg::OnRecordButton);
  connect(insights_, &ConsoleInsights::RecordingFailed, this, &ZelvanDlg::OnRecordingFailed);
}

// --- state helpers ---

void ZelvanDlg::SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
  for (QWidget* widget : widgets) widget->setEnabled(enabled);
}

// While the port is open its settings stay put, and the buttons that talk
// to the device or open a sub-window can be used.
void ZelvanDlg::ShowPortOpen(bool open) {
  SetEnabled({portBox_, baudBox_, listen_}, !open);
  // Listening, the windows that show what was heard open; nothing sends.
  const bool sends = open && !listen_->isChecked();
  SetEnabled({sendButton_, pollButton_, readParameters_, parameterSet_, versionInfo_, outputControl_}, sends);
  SetEnabled({statusQuery_, alarmQuery_}, open);
  planButton_->setEnabled(!(open && listen_->isChecked()));
}

QPlainTextEdit* ZelvanDlg::Log(int logId) const {
  for (const LogPane* pane : {&sendPane_, &receivePane_, &failPane_}) {
    if (pane->logId == logId) return pane->log;
  }
  return nullptr;
}

void ZelvanDlg::SetPortName(const QString& name) { portBox_->setEditText(name); }

QString ZelvanDlg::PortName() const { return portBox_->currentText(); }

void ZelvanDlg::Publish(std::unique_ptr<zelvan::MqttPublisher> publisher, const QString& where) {
  mqttState_->Watch(nullptr, {});
  core_->Insights().AttachPublisher(std::move(publisher));
  const zelvan::MqttPublisher* attached = core_->Insights().Publisher();
  if (attached != nullptr) mqttState_->Watch([attached] { return attached->Status(); }, where);
}

int ZelvanDlg::SelectedCommand() const {
  // A typed text that names no item selects nothing, and nothing is sent.
  return commandBox_->findText(commandBox_->currentText(), Qt::MatchExactly);
}

// --- closing while busy ---

bool ZelvanDlg::Busy() const { return busyDepth_ > 0 || (presses_ && presses_->InTransaction()); }

void ZelvanDlg::ServeLine() {
  if (queue_) queue_->ServePending();
}

void ZelvanDlg::RunBusy(const std::function<void()>& work) {
  ++busyDepth_;
  work();
  --busyDepth_;
  if (busyDepth_ == 0) FinishPendingClose();
}

void ZelvanDlg::done(int result) {
  if (!Busy()) {
    QDialog::done(result);
    return;
  }
  // The window system's close arrives while a transaction waits; closing
  // now would pull the console from under it.
  closePending_ = true;
  pendingResult_ = result;
  if (busyDepth_ == 0) QTimer::singleShot(50, this, &ZelvanDlg::FinishPendingClose);
}

void ZelvanDlg::FinishPendingClose() {
  if (!closePending_) return;
  if (Busy()) {
    if (busyDepth_ == 0) QTimer::singleShot(50, this, &ZelvanDlg::FinishPendingClose);
    return;
  }
  closePending_ = false;
  QDialog::done(pendingResult_);
}

// Enter closes the console unless a button or a log has the focus, as the
// dialog's default accept would; Escape closes it as the dialog's cancel.
// The keypad's Enter key comes with the keypad modifier and means the same.
// While something runs that a stray key would end, the console asks first.
void ZelvanDlg::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (enter && plain) {
    QWidget* focus = focusWidget();
    if (!qobject_cast<QAbstractButton*>(focus) && !qobject_cast<QPlainTextEdit*>(focus)) {
      if (MayEndByKey()) accept();
      return;
    }
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (MayEndByKey()) reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ZelvanDlg::Running() const {
  return core_->PollingActive() || insights_->Recording() || planSession_->Snapshot().running;
}

// One question, answered No unless the operator means it.
bool ZelvanDlg::MayEndByKey() {
  if (!Running()) return true;
  bool end = false;
  RunBusy([this, &end] {
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    tr("正在读取实时数据、记录或运行测试计划。要退出程序吗？"), QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName(QStringLiteral("askEnd"));
    box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("yes"));
    box.button(QMessageBox::No)->setObjectName(QStringLiteral("no"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::WindowModal);
    ExecOver(box);
    end = box.clickedButton() == box.button(QMessageBox::Yes);
  });
  return end;
}

// A window manager may hand the focus to the console while a window of its
// own holds it (a double-click on 参数设置, a click on the console): the
// focus goes on to that window, where the keys have an effect.
void ZelvanDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  QWidget* modal = QApplication::activeModalWidget();
  // isAncestorOf() stops at a window's edge: a dialog over the console is
  // a window of its own.
  QWidget* owner = modal == nullptr ? nullptr : modal->parentWidget();
  while (owner != nullptr && owner != this) owner = owner->parentWidget();
  if (owner == nullptr) return;
  QTimer::singleShot(0, modal, [modal] {
    modal->raise();
    modal->activateWindow();
  });
}

// --- handlers ---

void ZelvanDlg::OnPortButton() {
  RunBusy([this] {
    if (portButton_->text() == tr(kOpenPort)) {
      OpenPort();
    } else {
      ClosePort();
    }
  });
}

void ZelvanDlg::OpenPort() {
  struct Outcome {
    zelvan::PortOpenResult result;
    std::string name;  // as opened
  };
  auto outcome = std::make_shared<Outcome>();
  presses_->RunOnLine(
      [core = core_.get(), outcome, name = portBox_->currentText().toStdString(),
       baud = zelvan::ReadDialogInt(baudBox_->currentText().toStdString()), listen = listen_->isChecked()] {
        core->SetListenOnly(listen);
        outcome->result = core->OpenPort(name, baud);
        outcome->name = core->Port().PortName();
        if (outcome->result.Opened() && listen) core->StartListening();
        return outcome->result.Opened() ? 1 : 0;
      },
      [this, outcome](int opened) {
        if (opened == 1) {
          openPortName_ = QString::fromStdString(outcome->name);
          recentPorts_ = RecentPorts::Add(recentPorts_, QString::fromStdString(outcome->name));
          PortListModel::Fill(*portBox_, recentPorts_, devDir_);
          portStatus_->setText(tr("串口已经被打开！"));
          portButton_->setText(tr(kClosePort));
          ShowPortOpen(true);
          return;
        }
        ShowMessage(QStringLiteral("Can't open connection"),
                    OpenFailureText::Describe(outcome->result.error, outcome->result.reason));
        ShowPortOpen(false);
      });
}

// Polling, if on, goes on: its transactions fail and are counted as such.
void ZelvanDlg::ClosePort() {
  away_ = false;  // a close while away ends the tries
  // Not after the transaction under way: on a line that never goes quiet
  // that is seconds.
  core_->CutTransaction();
  presses_->RunOnLine(
      [core = core_.get()] {
        core->ClosePort();
        return 0;
      },
      [this](int) { ShowPortClosed(tr("串口已经被关闭！")); });
}

void ZelvanDlg::ShowPortClosed(const QString& status) {
  portButton_->setText(tr(kOpenPort));
  portStatus_->setText(status);
  ShowPortOpen(false);
}

// The line went away by itself: polling stops at the transaction boundary
// and the port is let go, so it can be opened again once it is back.
void ZelvanDlg::OnLinkLost() {
  if (core_->Away()) {  // the core tries the port again
    if (reconnect_->isChecked()) ShowAway();
    else GiveUpReconnecting();  // unticked since
    return;
  }
  if (!core_->PortOpen()) {
    // The core gave up (the box was unticked) before this came: shown as
    // any loss, unless the port was closed by hand.
    if (portButton_->text() == tr(kClosePort)) {
      pollButton_->setText(tr(kStartPolling));
      ShowPortClosed(tr("串口已断开！"));
    }
    return;
  }
  if (!core_->LinkLost()) return;  // reopened or back meanwhile
  core_->PausePolling();
  pollButton_->setText(tr(kStartPolling));
  presses_->RunOnLine([core = core_.get()] { return core->CloseLostPort() ? 1 : 0; },
      [this](int closed) {
        if (closed == 1) ShowPortClosed(tr("串口已断开！"));
      });
}

// Away, the port still shows as open (its name and rate are what is tried
// again, and 关闭串口 gives up); polling keeps its place and can be stopped
// or started, to go on when the port is back; what would send at once is
// off, for nothing is sent while the port is away.
void ZelvanDlg::ShowAway() {
  away_ = true;
  portStatus_->setText(tr("串口已断开，等待重连…"));
  SetEnabled({sendButton_, readParameters_, parameterSet_, versionInfo_, outputControl_}, false);
}

void ZelvanDlg::OnLinkBack() {
  if (!away_) return;  // given up, or never shown as away (back at once)
  away_ = false;
  portStatus_->setText(tr("串口已经被打开！"));
  ShowPortOpen(true);
  // As the poll button leaves them while polling.
  if (pollButton_->text() == tr(kStopPolling)) readParameters_->setEnabled(false);
}

void ZelvanDlg::OnReconnectBox(bool on) {
  core_->SetReconnect(on);
  if (!on && away_) presses_->Press([this] { GiveUpReconnecting(); });
}

// The port ends as an ordinary loss leaves it: closed (or closed again, when
// it came back meanwhile), polling stopped.
void ZelvanDlg::GiveUpReconnecting() {
  away_ = false;
  core_->PausePolling();
  pollButton_->setText(tr(kStartPolling));
  presses_->RunOnLine(
      [core = core_.get()] {
        core->ClosePort();
        core->PausePolling();  // after the close, which lets a held poll go
        return 0;
      },
      [this](int) { ShowPortClosed(tr("串口已断开！")); });
}

void ZelvanDlg::OnSend() {
  presses_->Await(core_->Submit(zelvan::Command::ListItem(SelectedCommand())));
}

void ZelvanDlg::OnReadParameters() {
  presses_->Await(core_->Submit(zelvan::Command::ReadParametersAndVersion()), [this](const zelvan::Reply& reply) {
    ShowMessage(reply.Answered() ? tr("读取成功！") : tr("读取失败！"));
  });
}

void ZelvanDlg::OnPollButton() {
  if (pollButton_->text() == tr(kStartPolling)) {
    if (!core_->StartPolling()) {
      ShowMessage(tr("无法开始读取实时数据"), tr("系统无法再启动一个线程。"));
      return;
    }
    pollButton_->setText(tr(kStopPolling));
    SetEnabled({readParameters_, parameterSet_, versionInfo_, outputControl_}, false);
  } else {
    core_->PausePolling();
    pollButton_->setText(tr(kStartPolling));
    SetEnabled({readParameters_, parameterSet_, versionInfo_, outputControl_}, true);
  }
  // The modal windows stay available while polling: their transactions
  // queue between the poll's.
  SetEnabled({sendButton_, parameterSet_, versionInfo_, outputControl_}, true);
}

void ZelvanDlg::OnStatusQuery() {
  if (dataWindow_) {
    dataWindow_->show();
    dataWindow_->raise();
    dataWindow_->activateWindow();
    return;
  }
  dataWindow_ = new DataMonitDlg(*core_, this, &placer_);
}

void ZelvanDlg::OnAlarmQuery() {
  if (alarmWindow_) {
    alarmWindow_->show();
    alarmWindow_->raise();
    alarmWindow_->activateWindow();
    return;
  }
  alarmWindow_ = new AlarmCheckDlg(*core_, this, &placer_, &insights_->Alarms());
}

// The plan runs on the port as it was opened.
void ZelvanDlg::OnPlanButton() {
  if (planWindow_) {
    planWindow_->show();
    planWindow_->raise();
    planWindow_->activateWindow();
    return;
  }
  planWindow_ = new PlanDlg(
      *planSession_, [this] { return core_->PortOpen() ? openPortName_ : QString(); },
      this, &placer_);
}

template <class Window>
void ZelvanDlg::RunModal() {
  RunBusy([this] {
    Window window(*core_, this);
    ExecOver(window);
  });
}

void ZelvanDlg::ShowAbout() {
  RunBusy([this] {
    AboutDlg about(this);
    about.setWindowModality(Qt::WindowModal);
    ExecOver(about);
  });
}

// Where no window manager hands the keys back when a window over the
// console closes, the console takes them itself.
void ZelvanDlg::ExecOver(QDialog& window) {
  window.exec();
  if (isVisible()) activateWindow();
}

void ZelvanDlg::OnSaveLog(int logId) {
  RunBusy([this, logId] {
    const QString path = AskSavePath(logId);
    if (!path.isEmpty()) SaveLogTo(logId, path);
  });
}

QString ZelvanDlg::AskRecordFolder() {
  return FileDialog::ExistingFolder(this, tr(kStartRecording), recordFolder_);
}

// A new folder under the one chosen holds the recording; the button and the
// label beside it say at a glance whether one runs and where.
void ZelvanDlg::OnRecordButton() {
  if (insights_->Recording()) {
    insights_->StopRecording();
    ShowRecordingState();
    return;
  }
  RunBusy([this] {
    const QString parent = AskRecordFolder();
    if (parent.isEmpty()) return;
    const QString why = insights_->StartRecording(parent);
    if (why.isEmpty()) recordFolder_ = parent;
    else ShowMessage(tr("无法开始记录"), why);
  });
  ShowRecordingState();
}

void ZelvanDlg::ShowRecordingState() {
  const bool on = insights_->Recording();
  recordButton_->setText(on ? tr(kStopRecording) : tr(kStartRecording));
  recordState_->setText(on ? tr("● 记录中") : QString());
  recordState_->setStyleSheet(on ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
  recordState_->setToolTip(on ? insights_->RecordingFolder() : QString());
}

void ZelvanDlg::OnRecordingFailed(const QString& reason) {
  insights_->StopRecording();  // closes the files; the reason is kept
  ShowRecordingState();
  ShowMessage(tr("记录已停止"), reason);
}

QString ZelvanDlg::AskSavePath(int /*logId*/) {
  return FileDialog::SaveFileName(this, tr("保存"), QString(), tr("文本文件 (*.txt);;所有文件 (*)"));
}

bool ZelvanDlg::SaveLogTo(int logId, const QString& path) {
  const QPlainTextEdit* log = Log(logId);
  if (log == nullptr) return false;
  QSaveFile file(path);
  const QByteArray text = log->toPlainText().toUtf8();
  const bool saved = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
                     file.commit();
  if (!saved) ShowMessage(tr("无法保存日志"), file.errorString());
  return saved;
}

void ZelvanDlg::ShowMessage(const QString& text, const QString& details) {
  // Every box is titled with the window it belongs to.
  QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
  box.setWindowModality(Qt::WindowModal);
  // A short text such as 读取成功！ makes a box narrower than its title with
  // the window manager's buttons beside it, and the title is cut short.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    const QFontMetrics metrics = label->fontMetrics();
    label->setMinimumWidth(metrics.horizontalAdvance(windowTitle()) + 8 * metrics.averageCharWidth());
  }
  if (!details.isEmpty()) {
    box.setInformativeText(details);
    // Qt sizes the box by its short main text and wraps a reason such as
    // "/dev/ttyS9: No such file or directory" mid-phrase: room for the
    // widest line, within reason, keeps each line whole.
    for (QLabel* label : box.findChildren<QLabel*>()) {
      if (label->text() != details) continue;
      const QFontMetrics metrics = label->fontMetrics();
      int widest = 0;
      for (const QString& line : details.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line) + metrics.averageCharWidth());
      const int limit = std::min(screen()->availableGeometry().width() / 2, 80 * metrics.averageCharWidth());
      label->setMinimumWidth(std::min(widest, limit));
    }
  }
  ExecOver(box);
}
