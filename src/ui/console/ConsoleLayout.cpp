/*
 * Builds the console window's controls at construction and leaves them in public pointers for the
 * window and its panels to wire. The Build methods make one row or group at a time and fill in its
 * pointers, naming controls by id through Register. The top row and three groups stack above a
 * two-by-two grid of logs and statistics. Tab order is set last, since it links controls that must
 * exist by then. Qt's parent ownership destroys the widgets, not this class.
 */
#include "ui/console/ConsoleLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "protocol/CommandSet.h"
#include "ui/console/ConsoleCaptions.h"
#include "ui/common/ProtocolTexts.h"
#include "ui/console/MqttStateLabel.h"
#include "ui/console/PortListModel.h"
#include "ui/console/PortNameEdit.h"
#include "ui/windows/DatePicker.h"

using namespace console_captions;

ConsoleLayout::ConsoleLayout(QDialog& window) : window_(window) {
  BuildControls();
  SetTabOrder();
}

// Returns the widget in its own type, so a control can be created, named and stored in one
// expression. The name is the id in decimal: kSendButton gives "1011".
template <class Widget>
Widget* ConsoleLayout::Register(int id, Widget* widget) {
  widget->setObjectName(QString::number(id));
  return widget;
}

QPushButton* ConsoleLayout::MakeButton(int id, const QString& text) {
  // Starts as a child of the window; adding it to a group's layout later makes the group its
  // parent.
  return Register(id, new QPushButton(text, &window_));
}

// The template's boxes take typed text but never add it to their lists.
QComboBox* ConsoleLayout::MakeEditableBox(int id) {
  auto* box = Register(id, new QComboBox(&window_));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

QLabel* ConsoleLayout::MakeLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, &window_);
  label->setBuddy(buddy);
  return label;
}

void ConsoleLayout::BuildControls() {
  auto* root = new QVBoxLayout(&window_);
  root->addWidget(BuildTopRow());
  root->addWidget(BuildPortGroup());
  root->addWidget(BuildManualGroup());
  root->addWidget(BuildAutoGroup());
  // The logs and the statistics share two columns, so the groups line up.
  auto* grid = new QGridLayout;
  grid->addWidget(BuildLogGroup(tr("发送数据"), sendPane), 0, 0);
  grid->addWidget(BuildLogGroup(tr("接收数据"), receivePane), 0, 1);
  grid->addWidget(BuildStatsGroup(), 1, 0);
  grid->addWidget(BuildLogGroup(tr("失败记录"), failPane), 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // The rows share the grid's height three to two, as far as minimum sizes allow: of 500 px, about
  // 300 go to the upper logs and 200 to the row below.
  grid->setRowStretch(0, 3);
  grid->setRowStretch(1, 2);
  root->addLayout(grid, 1);

  aboutAction = new QAction(tr("关于 Zelvan(&A)..."), &window_);
  aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
  aboutAction->setShortcutContext(Qt::WindowShortcut);
  // Adding the action to the window makes its F1 shortcut work and, with the policy below, lists
  // it in the window's right-click menu.
  window_.addAction(aboutAction);
  window_.setContextMenuPolicy(Qt::ActionsContextMenu);
}

QWidget* ConsoleLayout::BuildTopRow() {
  auto* frame = new QFrame(&window_);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(frame);
  statusQuery = MakeButton(kStatusQuery, tr("状态查询"));
  alarmQuery = MakeButton(kAlarmQuery, tr("报警查询"));
  parameterSet = MakeButton(kParameterSet, tr("参数设置"));
  versionInfo = MakeButton(kVersionInfo, tr("版本信息"));
  outputControl = MakeButton(kOutputControl, tr("输出控制"));
  trendButton = MakeButton(kTrendButton, tr("趋势曲线"));
  planButton = MakeButton(kPlanButton, tr("测试计划"));
  for (QWidget* button : {statusQuery, alarmQuery, parameterSet, versionInfo, outputControl, trendButton,
                          planButton}) {
    row->addWidget(button);
  }
  // The two beyond the template give way first, so the row keeps the
  // template's width: as narrow as their text allows, not the style's 80 px.
  for (QPushButton* button : {trendButton, planButton}) {
    // The text's width plus 16 px for the button's edges: a 60 px caption gives a minimum of 76
    // px.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    // A push button's default horizontal policy takes its size hint as the least width; Preferred
    // lets the layout go below it. The vertical policy stays as it was.
    button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
  }
  row->addStretch(1);
  datePicker = Register(kDatePicker, new DatePicker(QDate::currentDate(), &window_));
  row->addWidget(datePicker);
  // The trend and plan buttons are left out and so start enabled.
  SetEnabled({statusQuery, alarmQuery, parameterSet, versionInfo, outputControl}, false);
  return frame;
}

QGroupBox* ConsoleLayout::BuildPortGroup() {
  auto* group = new QGroupBox(tr("串口设置"), &window_);
  auto* row = new QHBoxLayout(group);
  portBox = MakeEditableBox(kPortBox);
  // The box takes ownership of this edit and deletes the one it had, so anything that needs the
  // line edit must fetch it after this.
  portBox->setLineEdit(new PortNameEdit(portBox));
  portBox->setModel(new PortListModel(portBox));
  // A long name is cut in the box; the tool tip has it whole.
  QObject::connect(portBox, &QComboBox::editTextChanged, portBox, &QWidget::setToolTip);
  portBox->setMinimumContentsLength(8);
  baudBox = MakeEditableBox(kBaudBox);
  baudBox->addItems({"1200", "2400", "4800", "9600", "19200"});
  // Looked up by text, so the default stays 9600 if rates are added before it. It must remain in
  // the list: findText gives -1 for a missing text, which would leave no rate selected.
  baudBox->setCurrentIndex(baudBox->findText(QStringLiteral("9600")));
  portStatus = Register(kPortStatus, new QLabel(QString(19, QLatin1Char(' ')), &window_));
  row->addWidget(MakeLabel(tr("串口号："), portBox));
  row->addWidget(portBox, 1);
  row->addWidget(MakeLabel(tr("波特率："), baudBox));
  row->addWidget(baudBox);
  // The caption is a constant marked for the ZelvanDlg context, the one this class's tr() looks
  // in; under another context the lookup would miss and show the source text.
  portButton = MakeButton(kPortButton, tr(kOpenPort));
  row->addWidget(portButton);
  row->addWidget(portStatus, 1);
  reconnect = Register(kReconnect, new QCheckBox(tr("断线重连"), &window_));
  reconnect->setToolTip(tr("串口断开后每秒按同一名称重新打开，轮询在原处继续"));
  row->addWidget(reconnect);
  listen = Register(kListen, new QCheckBox(tr("监听"), &window_));
  listen->setToolTip(tr("只听不发：串口只读打开，线上另一主机的请求和应答填入日志、数据窗口、统计和趋势"));
  row->addWidget(listen);
  return group;
}

QGroupBox* ConsoleLayout::BuildManualGroup() {
  auto* group = new QGroupBox(tr("手动调试"), &window_);
  auto* row = new QHBoxLayout(group);
  addressBox = MakeEditableBox(kAddressBox);
  // Two hexadecimal digits, zero-filled, from "00" to "0f"; n = 10 gives "0a". Index and address
  // are equal, so index 1 below selects "01".
  for (int n = 0; n < 16; ++n) addressBox->addItem(QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')));
  addressBox->setCurrentIndex(1);
  commandBox = MakeEditableBox(kCommandBox);
  // Entries are added in the order of kCommandItems, and typed text is never inserted, so an
  // entry's index in the box is also its index in that array.
  for (const char* item : zelvan::kCommandItems) commandBox->addItem(zelvan::ProtocolTexts::Translate(item));
  commandBox->setCurrentIndex(0);
  statusEdit = Register(kStatusEdit, new QLineEdit(&window_));
  statusEdit->setReadOnly(true);
  // Capped at twice the width of "FALSE" in the current font, so the command box, which has the
  // row's stretch, gets the spare width.
  statusEdit->setMaximumWidth(statusEdit->fontMetrics().horizontalAdvance(QStringLiteral("FALSE")) * 2);
  row->addWidget(MakeLabel(tr("命令地址："), addressBox));
  row->addWidget(addressBox);
  row->addWidget(MakeLabel(tr("命令序号："), commandBox));
  row->addWidget(commandBox, 1);
  sendButton = MakeButton(kSendButton, tr("发送命令"));
  sendButton->setEnabled(false);
  row->addWidget(sendButton);
  row->addWidget(statusEdit);
  return group;
}

QGroupBox* ConsoleLayout::BuildAutoGroup() {
  auto* group = new QGroupBox(tr("自动测试"), &window_);
  auto* row = new QHBoxLayout(group);
  pollButton = MakeButton(kPollButton, tr(kStartPolling));
  readParameters = MakeButton(kReadParameters, tr("读取参数和版本"));
  fastMode = Register(kFastMode, new QCheckBox(tr("快速应答"), &window_));
  fastMode->setToolTip(tr("应答一到即结束等待；新命令前丢弃残留数据"));
  recordButton = MakeButton(kRecordButton, tr(kStartRecording));
  recordState = Register(kRecordState, new QLabel(&window_));
  mqttState = Register(kMqttState, new MqttStateLabel(&window_));
  row->addWidget(pollButton);
  row->addWidget(readParameters);
  row->addWidget(fastMode);
  row->addStretch(1);
  row->addWidget(recordButton);
  row->addWidget(recordState);
  row->addWidget(mqttState);
  // Only these two start disabled; fast mode and recording can be used from the start.
  SetEnabled({pollButton, readParameters}, false);
  return group;
}

// Called once for each of the three panes. The pane's ids must already be set, as its member
// initializers do; this fills in its three pointers, and Log() later finds the text box by logId.
QGroupBox* ConsoleLayout::BuildLogGroup(const QString& title, LogPane& pane) {
  auto* group = new QGroupBox(title, &window_);
  auto* column = new QVBoxLayout(group);
  pane.log = Register(pane.logId, new QPlainTextEdit(&window_));
  // A bar that is always there keeps the text width constant, so lines do not wrap anew when the
  // log outgrows its box.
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

QGroupBox* ConsoleLayout::BuildStatsGroup() {
  auto* group = new QGroupBox(tr("通讯统计"), &window_);
  auto* grid = new QGridLayout(group);
  // Each entry holds the address of a member pointer, through which the loop stores the box it
  // makes. QT_TR_NOOP marks the labels for the catalogue, because tr() on a variable gives the
  // extraction tool no text to find.
  const struct {
    int id;
    const char* label;
    QLineEdit** edit;
  } fields[] = {{kSentCount, QT_TR_NOOP("总发送数"), &sentCount},
                {kAnsweredCount, QT_TR_NOOP("总应答数"), &answeredCount},
                {kFailureCount, QT_TR_NOOP("通讯失败统计"), &failureCount},
                {kFailureRate, QT_TR_NOOP("通讯失败概率"), &failureRate}};
  int row = 0;
  for (const auto& field : fields) {
    auto* edit = Register(field.id, new QLineEdit(&window_));
    edit->setReadOnly(true);
    *field.edit = edit;
    grid->addWidget(MakeLabel(tr(field.label), edit), row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  // After the loop `row` is 4, so row - 1 is the failure rate's line. That entry must stay last in
  // the table, or the percent sign lands beside another box.
  grid->addWidget(new QLabel(QStringLiteral("%"), &window_), row - 1, 2);
  clearStats = MakeButton(kClearStats, tr("统计清零"));
  statsDetail = MakeButton(kStatsDetail, tr("统计详情"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clearStats, 1);
  buttons->addWidget(statsDetail, 1);
  grid->addLayout(buttons, row, 1);
  // The empty row under the buttons takes the spare height, which keeps the boxes together at the
  // top.
  grid->setRowStretch(row + 1, 1);
  // A wider window widens the logs beside, not these boxes: the room left
  // in the group goes to an empty last column.
  grid->setColumnStretch(3, 1);
  return group;
}

void ConsoleLayout::SetTabOrder() {
  // This is not the order on screen: the date picker stands at the right end of its row but comes
  // fourth, and the receive log comes before the send log. The controls beyond the template start
  // at trendButton; a new one belongs after them.
  QWidget* const order[] = {
      statusQuery,    alarmQuery,       parameterSet,    datePicker,      portBox,
      baudBox,        portButton,       addressBox,      commandBox,      sendButton,
      statusEdit,     pollButton,       receivePane.log, sendPane.log,    sendPane.clear,
      sendPane.save,  receivePane.clear, receivePane.save, readParameters, sentCount,
      answeredCount,  failureCount,     failureRate,     clearStats,      versionInfo,
      outputControl,  failPane.log,     failPane.clear,  failPane.save,
      trendButton,    planButton,       fastMode,         recordButton,    statsDetail,
      reconnect,      listen};
  // Each call places the second widget right after the first, so the pairs must be linked from
  // front to back. Starting at 1 gives every step a predecessor.
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void ConsoleLayout::SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
  // Entries are dereferenced unchecked, so callers must pass controls that are already built.
  for (QWidget* widget : widgets) widget->setEnabled(enabled);
}

QPlainTextEdit* ConsoleLayout::Log(int logId) const {
  for (const LogPane* pane : {&sendPane, &receivePane, &failPane}) {
    // Matches the log's own id only; the ids of a pane's clear and save buttons give nullptr.
    if (pane->logId == logId) return pane->log;
  }
  return nullptr;
}

