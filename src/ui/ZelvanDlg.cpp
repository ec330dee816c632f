/*
 * Builds the console's main window and ties its controls to the core that talks to the device.
 * Widgets are registered under numeric ids and found again through Control(), which the layout,
 * the tab order, the view adapter and the handlers share. Presses that concern the device pass
 * through the press queue; its RunOnLine takes a job for the line and, where the window must
 * react, a second function that updates the controls. A close that arrives during a transaction or
 * a modal window is remembered and carried out once neither is under way.
 */
#include "ui/ZelvanDlg.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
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

#include "ui/AboutDlg.h"
#include "protocol/CommandSet.h"
#include "transaction/ConsoleCore.h"
#include "ui/AlarmCheckDlg.h"
#include "ui/ConsoleInsights.h"
#include "ui/DataMonitDlg.h"
#include "ui/DatePicker.h"
#include "ui/DialogUnits.h"
#include "ui/OpenFailureText.h"
#include "ui/OutPutControlDlg.h"
#include "ui/PressQueue.h"
#include "ui/ProtocolTexts.h"
#include "ui/ParameterSetDlg.h"
#include "ui/SerialPortNames.h"
#include "ui/TemplateFont.h"
#include "ui/VersionDlg.h"

// The icon lives in a static library, whose resource initialiser the linker
// would otherwise drop. Outside any namespace, as the macro requires.
static void InitZelvanResources() { Q_INIT_RESOURCE(zelvan); }

using zelvan::ConsoleCore;
using zelvan::ConsoleViewAdapter;
using zelvan::OpenFailureText;
using zelvan::UiCallQueue;

namespace {

// Kept as source strings and translated with tr() at each use. OnPortButton and OnPollButton
// compare the button's text with the translated constant to learn the current state, so whatever
// sets those two labels must use these same constants.
const char* const kOpenPort = QT_TRANSLATE_NOOP("ZelvanDlg", "打开串口");
const char* const kClosePort = QT_TRANSLATE_NOOP("ZelvanDlg", "关闭串口");
const char* const kStartPolling = QT_TRANSLATE_NOOP("ZelvanDlg", "自动读取实时数据");
const char* const kStopPolling = QT_TRANSLATE_NOOP("ZelvanDlg", "停止读取实时数据");
const char* const kStartRecording = QT_TRANSLATE_NOOP("ZelvanDlg", "开始记录");
const char* const kStopRecording = QT_TRANSLATE_NOOP("ZelvanDlg", "停止记录");

// The buttons that talk to the device or open a sub-window, in the order
// the port button switches them.
constexpr std::initializer_list<int> kPortOpenSet = {
    ZelvanDlg::kSendButton,    ZelvanDlg::kPollButton,   ZelvanDlg::kReadParameters,
    ZelvanDlg::kParameterSet,  ZelvanDlg::kVersionInfo,  ZelvanDlg::kOutputControl,
    ZelvanDlg::kStatusQuery,   ZelvanDlg::kAlarmQuery};

}  // namespace

// The order matters: SetTabOrder and CreateCore look up widgets that BuildControls registers, and
// ConnectButtons connects to insights_, which CreateCore makes. The font comes first because the
// final size is worked out from it; Song(10) gives 10 points, or 9 in an English locale.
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
}

ZelvanDlg::~ZelvanDlg() { TearDown(); }

// The line worker ends at the transaction under way, its wait cut short,
// before any window or record goes away; what it posted after is dropped.
void ZelvanDlg::TearDown() {
  // Without a core there is nothing left to take down, so a second call does nothing.
  if (!core_) return;
  view_->Stop();
  core_->StopPolling();
  // These windows are children of the console, and the base destructor would delete them only
  // after the core is gone, though the alarm window keeps a reference to it. The alarm window was
  // also given the alarm history of insights_, so it goes before insights_ does. Deleting a null
  // pointer is harmless when a window is not open.
  delete dataWindow_.data();
  delete alarmWindow_.data();
  delete insights_;  // leaves the core, ends a recording
  insights_ = nullptr;
  core_.reset();
  queue_->Shutdown();
}

// Each object is handed the ones made before it: the view gets the controls and the call queue,
// the core gets the view, the press queue gets the core and the call queue, and insights_ gets the
// core. Keep that order when adding a step.
void ZelvanDlg::CreateCore() {
  presses_ = new zelvan::PressQueue(this);
  queue_ = std::make_unique<UiCallQueue>();
  ConsoleViewAdapter::Controls controls;
  // These casts are unchecked: the widget registered under each id must really be of the type
  // named here, or the adapter works on the wrong kind of object.
  controls.address = static_cast<QComboBox*>(Control(kAddressBox));
  controls.port = static_cast<QComboBox*>(Control(kPortBox));
  controls.baud = static_cast<QComboBox*>(Control(kBaudBox));
  controls.status = static_cast<QLineEdit*>(Control(kStatusEdit));
  controls.sent = static_cast<QLineEdit*>(Control(kSentCount));
  controls.answered = static_cast<QLineEdit*>(Control(kAnsweredCount));
  controls.failures = static_cast<QLineEdit*>(Control(kFailureCount));
  controls.rate = static_cast<QLineEdit*>(Control(kFailureRate));
  controls.send = static_cast<QPushButton*>(Control(kSendButton));
  controls.sendLog = static_cast<QPlainTextEdit*>(Control(kSendLog));
  controls.receiveLog = static_cast<QPlainTextEdit*>(Control(kReceiveLog));
  controls.failRecord = static_cast<QPlainTextEdit*>(Control(kFailRecord));
  view_ = std::make_unique<ConsoleViewAdapter>(controls, *queue_);
  // The window pointers are tested when a refresh arrives, not when the handlers are set, since
  // the operator opens and closes these windows at any time.
  view_->SetRefreshHandlers(
      [this](const zelvan::DeviceRecords& records) {
        if (alarmWindow_) alarmWindow_->Refresh(records);
      },
      [this](const zelvan::DeviceRecords& records) {
        if (dataWindow_) dataWindow_->Refresh(records);
      });
  // A lost line is handled like a press: after any transaction under way.
  view_->SetLostHandler([this] { presses_->Press([this] { OnLinkLost(); }); });
  core_ = std::make_unique<ConsoleCore>(*view_, clock_);
  // The lambda holds a bare pointer to the core, so nothing may be posted through it once TearDown
  // has reset core_.
  presses_->SetLine([core = core_.get()](std::function<void()> job) { return core->Post(std::move(job)); },
                    queue_.get());
  // This carries out a close that done() put off while a transaction was under way.
  connect(presses_, &zelvan::PressQueue::TransactionsEnded, this, &ZelvanDlg::FinishPendingClose);
  insights_ = new ConsoleInsights(*core_, clock_, this, &placer_);
}

// --- controls ---

void ZelvanDlg::Register(int id, QWidget* widget) {
  // The id doubles as the object name, in decimal, so a widget can also be found by name from
  // outside. Registering an id again replaces the earlier entry in the map.
  widget->setObjectName(QString::number(id));
  controls_[id] = widget;
}

// Gives nullptr for an id that was never registered. Callers such as SetEnabled use the result
// without a test, so an id must be registered before it appears in their lists.
QWidget* ZelvanDlg::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

QPushButton* ZelvanDlg::MakeButton(int id, const QString& text) {
  auto* button = new QPushButton(text, this);
  Register(id, button);
  return button;
}

QLabel* ZelvanDlg::MakeLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, this);
  // With a buddy set, a mnemonic in the label's text would move the focus to that widget.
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
  grid->addWidget(BuildLogGroup(tr("发送数据"), kSendLog, kClearSend, kSaveSend), 0, 0);
  grid->addWidget(
      BuildLogGroup(tr("接收数据"), kReceiveLog, kClearReceive, kSaveReceive), 0, 1);
  grid->addWidget(BuildStatsGroup(), 1, 0);
  grid->addWidget(BuildLogGroup(tr("失败记录"), kFailRecord, kClearFail, kSaveFail), 1,
                  1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // Extra height is shared about 3 to 2 between the send and receive logs above and the statistics
  // and failure log below. The grid as a whole has the only stretch in the root layout, so the
  // rows above it keep their height.
  grid->setRowStretch(0, 3);
  grid->setRowStretch(1, 2);
  root->addLayout(grid, 1);

  aboutAction_ = new QAction(tr("关于 Zelvan(&A)..."), this);
  aboutAction_->setShortcut(QKeySequence(Qt::Key_F1));
  aboutAction_->setShortcutContext(Qt::WindowShortcut);
  connect(aboutAction_, &QAction::triggered, this, &ZelvanDlg::ShowAbout);
  addAction(aboutAction_);
  // Qt builds the context menu from the window's actions, so a right click offers the same About
  // action that F1 triggers.
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

QWidget* ZelvanDlg::BuildTopRow() {
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(frame);
  row->addWidget(MakeButton(kStatusQuery, tr("状态查询")));
  row->addWidget(MakeButton(kAlarmQuery, tr("报警查询")));
  row->addWidget(MakeButton(kParameterSet, tr("参数设置")));
  row->addWidget(MakeButton(kVersionInfo, tr("版本信息")));
  row->addWidget(MakeButton(kOutputControl, tr("输出控制")));
  row->addWidget(MakeButton(kTrendButton, tr("趋势曲线")));
  row->addStretch(1);
  auto* date = new DatePicker(QDate::currentDate(), this);
  Register(kDatePicker, date);
  row->addWidget(date);
  // These stay disabled until OpenPort succeeds and enables kPortOpenSet. The trend button is not
  // in that set and works without an open port.
  for (int id : {kStatusQuery, kAlarmQuery, kParameterSet, kVersionInfo, kOutputControl}) {
    Control(id)->setEnabled(false);
  }
  return frame;
}

QGroupBox* ZelvanDlg::BuildPortGroup() {
  auto* group = new QGroupBox(tr("串口设置"), this);
  auto* row = new QHBoxLayout(group);
  auto* port = new QComboBox(this);
  // The box takes any typed name, and NoInsert keeps such a name out of the list. The fixed names
  // COM1 to COM9 come first, then whatever ports were found on this system.
  port->setEditable(true);
  port->setInsertPolicy(QComboBox::NoInsert);
  for (int n = 1; n <= 9; ++n) port->addItem(QStringLiteral("COM%1").arg(n));
  port->addItems(zelvan::SerialPortNames::Find());
  port->setCurrentIndex(0);
  port->setMinimumContentsLength(8);
  Register(kPortBox, port);
  auto* baud = new QComboBox(this);
  baud->setEditable(true);
  baud->setInsertPolicy(QComboBox::NoInsert);
  baud->addItems({"1200", "2400", "4800", "9600", "19200"});
  baud->setCurrentIndex(baud->findText(QStringLiteral("9600")));
  Register(kBaudBox, baud);
  auto* status = new QLabel(QString(19, QLatin1Char(' ')), this);
  Register(kPortStatus, status);
  row->addWidget(MakeLabel(tr("串口号："), port));
  row->addWidget(port, 1);
  row->addWidget(MakeLabel(tr("波特率："), baud));
  row->addWidget(baud);
  row->addWidget(MakeButton(kPortButton, tr(kOpenPort)));
  row->addWidget(status, 1);
  return group;
}

QGroupBox* ZelvanDlg::BuildManualGroup() {
  auto* group = new QGroupBox(tr("手动调试"), this);
  auto* row = new QHBoxLayout(group);
  auto* address = new QComboBox(this);
  address->setEditable(true);
  address->setInsertPolicy(QComboBox::NoInsert);
  // Addresses appear as two hexadecimal digits padded with a zero: 0 gives "00", 10 gives "0a" and
  // 15 gives "0f". Index 1, chosen below, is therefore "01".
  for (int n = 0; n < 16; ++n) address->addItem(QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')));
  address->setCurrentIndex(1);
  Register(kAddressBox, address);
  auto* command = new QComboBox(this);
  command->setEditable(true);
  command->setInsertPolicy(QComboBox::NoInsert);
  // Rows follow the order of kCommandItems, and OnSend passes on the row number, not the text.
  // Sorting or filtering this list would change which command is sent.
  for (const char* item : zelvan::kCommandItems) command->addItem(zelvan::ProtocolTexts::Translate(item));
  command->setCurrentIndex(0);
  Register(kCommandBox, command);
  auto* status = new QLineEdit(this);
  status->setReadOnly(true);
  status->setMaximumWidth(status->fontMetrics().horizontalAdvance(QStringLiteral("FALSE")) * 2);
  Register(kStatusEdit, status);
  row->addWidget(MakeLabel(tr("命令地址："), address));
  row->addWidget(address);
  row->addWidget(MakeLabel(tr("命令序号："), command));
  row->addWidget(command, 1);
  row->addWidget(MakeButton(kSendButton, tr("发送命令")));
  row->addWidget(status);
  Control(kSendButton)->setEnabled(false);
  return group;
}

QGroupBox* ZelvanDlg::BuildAutoGroup() {
  auto* group = new QGroupBox(tr("自动测试"), this);
  auto* row = new QHBoxLayout(group);
  row->addWidget(MakeButton(kPollButton, tr(kStartPolling)));
  row->addWidget(MakeButton(kReadParameters, tr("读取参数和版本")));
  auto* fast = new QCheckBox(tr("快速应答"), this);
  fast->setToolTip(tr("应答一到即结束等待；新命令前丢弃残留数据"));
  Register(kFastMode, fast);
  row->addWidget(fast);
  row->addStretch(1);
  row->addWidget(MakeButton(kRecordButton, tr(kStartRecording)));
  auto* recordState = new QLabel(this);
  Register(kRecordState, recordState);
  row->addWidget(recordState);
  Control(kPollButton)->setEnabled(false);
  Control(kReadParameters)->setEnabled(false);
  return group;
}

QGroupBox* ZelvanDlg::BuildLogGroup(const QString& title, int logId, int clearId, int saveId) {
  auto* group = new QGroupBox(title, this);
  auto* column = new QVBoxLayout(group);
  auto* edit = new QPlainTextEdit(this);
  // A scroll bar that is always there keeps the text width constant, so long lines do not wrap
  // anew when the log outgrows its view.
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Register(logId, edit);
  column->addWidget(edit, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(MakeButton(clearId, tr("清除")));
  buttons->addWidget(MakeButton(saveId, tr("保存")));
  column->addLayout(buttons);
  return group;
}

QGroupBox* ZelvanDlg::BuildStatsGroup() {
  auto* group = new QGroupBox(tr("通讯统计"), this);
  auto* grid = new QGridLayout(group);
  const struct {
    int id;
    const char* label;
  } fields[] = {{kSentCount, QT_TR_NOOP("总发送数")},
                {kAnsweredCount, QT_TR_NOOP("总应答数")},
                {kFailureCount, QT_TR_NOOP("通讯失败统计")},
                {kFailureRate, QT_TR_NOOP("通讯失败概率")}};
  int row = 0;
  for (const auto& field : fields) {
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    Register(field.id, edit);
    grid->addWidget(MakeLabel(tr(field.label), edit), row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  // After the loop row is 4, so the percent sign lands in row 3, beside the failure rate. The
  // buttons then take row 4, and row 5 is empty and absorbs spare height. A field added after the
  // rate would move the sign to the wrong line.
  grid->addWidget(new QLabel(QStringLiteral("%"), this), row - 1, 2);
  auto* reset = MakeButton(kClearStats, tr("统计清零"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset, 1);
  buttons->addWidget(MakeButton(kStatsDetail, tr("统计详情")), 1);
  grid->addLayout(buttons, row, 1);
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(1, 1);
  return group;
}

void ZelvanDlg::SetTabOrder() {
  const int order[] = {kStatusQuery, kAlarmQuery,   kParameterSet,   kDatePicker,   kPortBox,
                       kBaudBox,     kPortButton,   kAddressBox,     kCommandBox,   kSendButton,
                       kStatusEdit,  kPollButton,   kReceiveLog,     kSendLog,      kClearSend,
                       kSaveSend,    kClearReceive, kSaveReceive,    kReadParameters, kSentCount,
                       kAnsweredCount, kFailureCount, kFailureRate,  kClearStats,   kVersionInfo,
                       kOutputControl, kFailRecord, kClearFail,      kSaveFail,
                       kTrendButton,   kFastMode,   kRecordButton,   kStatsDetail};
  // Qt links two widgets per call, and a chain holds only when its links are made from first to
  // last: a to b, then b to c. The focus order differs from the visual one; the receive log, for
  // instance, comes before the send log.
  for (size_t i = 1; i < std::size(order); ++i) {
    setTabOrder(Control(order[i - 1]), Control(order[i]));
  }
}

void ZelvanDlg::ConnectButtons() {
  const std::pair<int, void (ZelvanDlg::*)()> handlers[] = {
      {kPortButton, &ZelvanDlg::OnPortButton},
      {kSendButton, &ZelvanDlg::OnSend},
      {kReadParameters, &ZelvanDlg::OnReadParameters},
      {kPollButton, &ZelvanDlg::OnPollButton},
      {kStatusQuery, &ZelvanDlg::OnStatusQuery},
      {kAlarmQuery, &ZelvanDlg::OnAlarmQuery},
      {kParameterSet, &ZelvanDlg::RunModal<ParameterSetDlg>},
      {kVersionInfo, &ZelvanDlg::RunModal<VersionDlg>},
      {kOutputControl, &ZelvanDlg::RunModal<OutPutControlDlg>}};
  // Each goes through the press queue, so a press delivered while a
  // transaction waits (a timer, an accessibility action) runs after it.
  for (const auto& [id, handler] : handlers) {
    // The init-capture copies the handler because a structured binding cannot be captured by name
    // in C++17. The inner lambda takes its own copy, since the press may be held and run long
    // after this one has returned.
    connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this,
            [this, handler = handler] { presses_->Press([this, handler] { (this->*handler)(); }); });
  }
  const std::pair<int, int> logButtons[] = {{kClearSend, kSendLog},     {kSaveSend, kSendLog},
                                            {kClearReceive, kReceiveLog}, {kSaveReceive, kReceiveLog},
                                            {kClearFail, kFailRecord},  {kSaveFail, kFailRecord}};
  // Clearing and saving a log involve no transaction, so these buttons call their handlers
  // directly and work even while one is waiting.
  for (const auto& [id, logId] : logButtons) {
    const bool clear = id == kClearSend || id == kClearReceive || id == kClearFail;
    connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this,
            [this, clear, log = logId] { clear ? OnClearLog(log) : OnSaveLog(log); });
  }
  connect(static_cast<QPushButton*>(Control(kClearStats)), &QPushButton::clicked, this, [this] {
    // The core and insights_ keep separate statistics, and both have to be cleared for the window
    // and the details to agree.
    core_->ClearStats();
    queue_->ServePending();  // the zeros show at once, after what came before
    insights_->ClearStats();
  });
  // insights_ is the receiver here, so deleting it in TearDown also drops these connections.
  connect(static_cast<QPushButton*>(Control(kStatsDetail)), &QPushButton::clicked, insights_,
          &ConsoleInsights::ShowStatsWindow);
  connect(static_cast<QPushButton*>(Control(kTrendButton)), &QPushButton::clicked, insights_,
          &ConsoleInsights::ShowTrendWindow);
  connect(static_cast<QCheckBox*>(Control(kFastMode)), &QCheckBox::toggled, this,
          [this](bool on) { core_->SetFastMode(on); });
  connect(static_cast<QPushButton*>(Control(kRecordButton)), &QPushButton::clicked, this,
          &ZelvanDlg::OnRecordButton);
  connect(insights_, &ConsoleInsights::RecordingFailed, this, &ZelvanDlg::OnRecordingFailed);
}

// --- state helpers ---

void ZelvanDlg::SetEnabled(std::initializer_list<int> ids, bool enabled) {
  for (int id : ids) Control(id)->setEnabled(enabled);
}

// Works on push buttons and labels; for another kind of widget, such as a line edit, it does
// nothing, and Text() returns an empty string.
void ZelvanDlg::SetText(int id, const QString& text) {
  QWidget* widget = Control(id);
  if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(text);
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
}

QString ZelvanDlg::Text(int id) const {
  QWidget* widget = Control(id);
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  return {};
}

void ZelvanDlg::SetPortName(const QString& name) {
  static_cast<QComboBox*>(Control(kPortBox))->setEditText(name);
}

// Searches by the visible text because in an editable box the current index can still be that of
// the item chosen before the operator typed. The result is the row counted from 0, or -1 when no
// item matches.
int ZelvanDlg::SelectedCommand() const {
  auto* box = static_cast<QComboBox*>(Control(kCommandBox));
  // A typed text that names no item selects nothing, and nothing is sent.
  return box->findText(box->currentText(), Qt::MatchExactly);
}

// --- closing while busy ---

bool ZelvanDlg::Busy() const { return busyDepth_ > 0 || (presses_ && presses_->InTransaction()); }

// Runs what the line has queued for the window so far. Before CreateCore there is no queue, and
// the call does nothing.
void ZelvanDlg::ServeLine() {
  if (queue_) queue_->ServePending();
}

// Marks the window busy while a handler or modal window runs. Calls nest, as when a message box
// opens inside a port handler, and only the outermost one, bringing the depth back to 0, carries
// out a close that came meanwhile.
void ZelvanDlg::RunBusy(const std::function<void()>& work) {
  ++busyDepth_;
  work();
  --busyDepth_;
  if (busyDepth_ == 0) FinishPendingClose();
}

// Accepting, rejecting and closing the dialog end up here, which makes it the one place to hold a
// close back. If several closes arrive while busy, the last result counts.
void ZelvanDlg::done(int result) {
  if (!Busy()) {
    QDialog::done(result);
    return;
  }
  // The window system's close arrives while a transaction waits; closing
  // now would pull the console from under it.
  closePending_ = true;
  pendingResult_ = result;
  // Inside RunBusy no timer is needed, because its end calls FinishPendingClose. When only a
  // transaction is under way, the state is looked at again every 50 ms, besides the signal the
  // press queue sends.
  if (busyDepth_ == 0) QTimer::singleShot(50, this, &ZelvanDlg::FinishPendingClose);
}

// Reached from RunBusy, from the timer and from the press queue's signal, possibly more than once
// for the same close; the flag lets only the first call that finds the window idle go through.
void ZelvanDlg::FinishPendingClose() {
  if (!closePending_) return;
  if (Busy()) {
    if (busyDepth_ == 0) QTimer::singleShot(50, this, &ZelvanDlg::FinishPendingClose);
    return;
  }
  // Cleared before closing, so a call that comes later finds nothing pending. The base class is
  // called directly because the busy test has just been made.
  closePending_ = false;
  QDialog::done(pendingResult_);
}

// Enter closes the console unless a button or a log has the focus, as the
// dialog's default accept would. The keypad's Enter key comes with the
// keypad modifier and means the same.
void ZelvanDlg::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter with Shift, Ctrl or Alt falls through to the base class, as do the other keys, so Escape
  // keeps its usual meaning.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    QWidget* focus = focusWidget();
    // With no focus widget both casts give nullptr, and Enter closes the console then too.
    if (!qobject_cast<QAbstractButton*>(focus) && !qobject_cast<QPlainTextEdit*>(focus)) {
      accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

// --- handlers ---

void ZelvanDlg::OnPortButton() {
  RunBusy([this] {
    // The button's label is the record of whether the port is open, as this window sees it;
    // ShowPortClosed puts it back when the line is lost.
    if (Text(kPortButton) == tr(kOpenPort)) {
      OpenPort();
    } else {
      ClosePort();
    }
  });
}

void ZelvanDlg::OpenPort() {
  // Carries the error and its text from the job to the function that reports them, which itself
  // receives just a number. Both lambdas share ownership, so it lives until the later of them is
  // gone. The job reads the error right after opening, before another job could change it.
  struct Outcome {
    zelvan::OpenError error = zelvan::OpenError::kNone;
    std::string reason;
  };
  auto outcome = std::make_shared<Outcome>();
  presses_->RunOnLine(
      [core = core_.get(), outcome] {
        const int opened = core->OpenPort();
        outcome->error = core->Link().LastOpenError();
        outcome->reason = core->Link().LastOpenReason();
        return opened;
      },
      [this, outcome](int opened) {
        // Only 1 means the port is open; any other value takes the failure path, which unlocks the
        // port and baud boxes for another try and keeps the device buttons off.
        if (opened == 1) {
          insights_->PortOpened();
          SetText(kPortStatus, tr("串口已经被打开！"));
          SetText(kPortButton, tr(kClosePort));
          SetEnabled({kPortBox, kBaudBox}, false);
          SetEnabled(kPortOpenSet, true);
          return;
        }
        ShowMessage(QStringLiteral("Can't open connection"),
                    OpenFailureText::Describe(outcome->error, outcome->reason));
        SetEnabled({kPortBox, kBaudBox}, true);
        SetEnabled(kPortOpenSet, false);
      });
}

// Polling, if on, goes on: its transactions fail and are counted as such.
void ZelvanDlg::ClosePort() {
  presses_->RunOnLine(
      [core = core_.get()] {
        core->ClosePort();
        return 0;
      },
      [this](int) { ShowPortClosed(tr("串口已经被关闭！")); });
}

// Shared by a close the operator asked for and by a lost line; only the status text differs. It
// leaves the polling button's label alone, so OnLinkLost resets that itself.
void ZelvanDlg::ShowPortClosed(const QString& status) {
  SetText(kPortButton, tr(kOpenPort));
  SetText(kPortStatus, status);
  SetEnabled({kPortBox, kBaudBox}, true);
  SetEnabled(kPortOpenSet, false);
}

// The line went away by itself: polling stops at the transaction boundary
// and the port is let go, so it can be opened again once it is back.
void ZelvanDlg::OnLinkLost() {
  if (!core_->PortOpen() || !core_->LinkLost()) return;  // closed or reopened meanwhile
  core_->PausePolling();
  SetText(kPollButton, tr(kStartPolling));
  presses_->RunOnLine(
      [core = core_.get()] {
        // Tested again because the port may have been closed or reopened between the check above
        // and this job's turn. It then returns 0, and the window's controls are left as they are.
        if (!core->PortOpen() || !core->LinkLost()) return 0;
        core->LogLinkLost();
        core->ClosePort();
        return 1;
      },
      [this](int closed) {
        if (closed == 1) ShowPortClosed(tr("串口已断开！"));
      });
}

void ZelvanDlg::OnSend() {
  // The capture reads the selected item now, at the press, so the job touches no widget and a
  // later change of the box does not alter what is sent.
  presses_->RunOnLine([core = core_.get(), item = SelectedCommand()] { return core->SendListItem(item); });
}

void ZelvanDlg::OnReadParameters() {
  // A result of 0 means success; any other value is reported as a failure.
  presses_->RunOnLine([core = core_.get()] { return core->ReadParametersAndVersion(); },
                      [this](int result) { ShowMessage(result == 0 ? tr("读取成功！") : tr("读取失败！")); });
}

// Starts or pauses polling according to the button's label. Together with the last call below, the
// net effect on the device buttons is that kReadParameters is off while polling runs and on again
// after it, while the other ones named end up enabled either way.
void ZelvanDlg::OnPollButton() {
  if (Text(kPollButton) == tr(kStartPolling)) {
    // A failed start returns before any control has changed, so the button still offers to start.
    if (!core_->StartPolling()) {
      ShowMessage(QStringLiteral("Can't start polling"),
                  QStringLiteral("The system could not start another thread."));
      return;
    }
    SetText(kPollButton, tr(kStopPolling));
    SetEnabled({kReadParameters, kParameterSet, kVersionInfo, kOutputControl}, false);
  } else {
    core_->PausePolling();
    SetText(kPollButton, tr(kStartPolling));
    SetEnabled({kReadParameters, kParameterSet, kVersionInfo, kOutputControl}, true);
  }
  // The modal windows stay available while polling: their transactions
  // queue between the poll's.
  SetEnabled({kSendButton, kParameterSet, kVersionInfo, kOutputControl}, true);
}

void ZelvanDlg::OnStatusQuery() {
  // Keeps to one status window: if it exists it is brought to the front, otherwise a new one is
  // made.
  if (dataWindow_) {
    dataWindow_->show();
    dataWindow_->raise();
    dataWindow_->activateWindow();
    return;
  }
  dataWindow_ = new DataMonitDlg(*core_, this, &placer_);
}

void ZelvanDlg::OnAlarmQuery() {
  // The alarm window deletes itself when closed, so a pointer that is still set means it exists
  // and need only be brought forward.
  if (alarmWindow_) {
    alarmWindow_->show();
    alarmWindow_->raise();
    alarmWindow_->activateWindow();
    return;
  }
  alarmWindow_ = new AlarmCheckDlg(*core_, this, &placer_, &insights_->Alarms());
}

// Window must be constructible from the core and a parent. It lives on the stack with the console
// as its parent, so the console must not be destroyed before exec() returns; RunBusy sees to that
// by holding back a close.
template <class Window>
void ZelvanDlg::RunModal() {
  RunBusy([this] {
    Window window(*core_, this);
    window.exec();
  });
}

void ZelvanDlg::ShowAbout() {
  RunBusy([this] {
    AboutDlg about(this);
    about.setWindowModality(Qt::WindowModal);
    about.exec();
  });
}

void ZelvanDlg::OnClearLog(int logId) { static_cast<QPlainTextEdit*>(Control(logId))->clear(); }

void ZelvanDlg::OnSaveLog(int logId) {
  RunBusy([this, logId] {
    const QString path = AskSavePath(logId);
    // An empty path means the operator cancelled. SaveLogTo reports a failure itself, so its
    // result is not needed here.
    if (!path.isEmpty()) SaveLogTo(logId, path);
  });
}

QString ZelvanDlg::AskRecordFolder() {
  return QFileDialog::getExistingDirectory(this, tr(kStartRecording));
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
    // The answer is empty when the recording has started, otherwise it is the reason to show.
    const QString why = insights_->StartRecording(parent);
    if (!why.isEmpty()) ShowMessage(tr("无法开始记录"), why);
  });
  ShowRecordingState();
}

void ZelvanDlg::ShowRecordingState() {
  // Asks insights_ rather than relying on what was pressed, so a cancelled folder choice or a
  // failed start also leaves the right label.
  const bool on = insights_->Recording();
  SetText(kRecordButton, on ? tr(kStopRecording) : tr(kStartRecording));
  auto* state = static_cast<QLabel*>(Control(kRecordState));
  state->setText(on ? tr("● 记录中") : QString());
  state->setStyleSheet(on ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
  state->setToolTip(on ? insights_->RecordingFolder() : QString());
}

void ZelvanDlg::OnRecordingFailed(const QString& reason) {
  insights_->StopRecording();  // closes the files; the reason is kept
  // Comes before the message, which blocks until it is dismissed; the window would otherwise show
  // a running recording all that time.
  ShowRecordingState();
  ShowMessage(tr("记录已停止"), reason);
}

QString ZelvanDlg::AskSavePath(int /*logId*/) {
  return QFileDialog::getSaveFileName(this, tr("保存"), QString(),
                                      QStringLiteral("Text (*.txt);;All files (*)"));
}

bool ZelvanDlg::SaveLogTo(int logId, const QString& path) {
  auto* log = qobject_cast<QPlainTextEdit*>(Control(logId));
  if (log == nullptr) return false;
  // QSaveFile writes to a temporary file and replaces the target only in commit(). If opening
  // fails or fewer bytes are written than the text holds, the chain stops before commit() and an
  // existing file keeps its old content.
  QSaveFile file(path);
  const QByteArray text = log->toPlainText().toUtf8();
  const bool saved = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
                     file.commit();
  if (!saved) ShowMessage(QStringLiteral("Can't save the log"), file.errorString());
  return saved;
}

// Blocks until the operator dismisses the box. The details are optional; without them the box
// keeps the size Qt gives it.
void ZelvanDlg::ShowMessage(const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                  this);
  box.setWindowModality(Qt::WindowModal);
  if (!details.isEmpty()) {
    box.setInformativeText(details);
    // Qt sizes the box by its short main text and wraps a reason such as
    // "/dev/ttyS9: No such file or directory" mid-phrase: room for the
    // widest line, within reason, keeps each line whole.
    for (QLabel* label : box.findChildren<QLabel*>()) {
      // Picks out the label that shows the details by its text, so the main text and the icon keep
      // their widths.
      if (label->text() != details) continue;
      const QFontMetrics metrics = label->fontMetrics();
      int widest = 0;
      for (const QString& line : details.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line) + metrics.averageCharWidth());
      // The limit is half the screen or 80 average characters, whichever is less. With 8-pixel
      // characters on a 1920-pixel screen that is min(960, 640) = 640: a line of 300 pixels asks
      // for 308, and one of 900 gets 640 and still wraps.
      const int limit = std::min(screen()->availableGeometry().width() / 2, 80 * metrics.averageCharWidth());
      label->setMinimumWidth(std::min(widest, limit));
    }
  }
  box.exec();
}
