#include "ui/console/ZelvanDlg.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

#include "ui/console/AboutDlg.h"
#include "console/ConsoleIntents.h"
#include "ui/windows/AlarmCheckDlg.h"
#include "ui/console/ConsoleCaptions.h"
#include "ui/console/ConsoleInsights.h"
#include "ui/console/MqttStateLabel.h"
#include "console/Publishing.h"
#include "ui/windows/DataMonitDlg.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FileDialog.h"
#include "ui/console/PendingClose.h"
#include "ui/console/PollPanel.h"
#include "ui/console/PortPanel.h"
#include "ui/console/RecentPorts.h"
#include "ui/console/RecordingPanel.h"
#include "ui/windows/OutPutControlDlg.h"
#include "ui/common/PressQueue.h"
#include "ui/common/ShowOrCreate.h"
#include "ui/windows/ParameterSetDlg.h"
#include "ui/windows/PlanDlg.h"
#include "plan/PlanSession.h"
#include "ui/common/TemplateFont.h"
#include "ui/windows/VersionDlg.h"
#include "util/NumberFormat.h"

// The icon lives in a static library, whose resource initialiser the linker
// would otherwise drop. Outside any namespace, as the macro requires.
static void InitZelvanResources() { Q_INIT_RESOURCE(zelvan); }

using zelvan::ConsoleViewAdapter;

ZelvanDlg::ZelvanDlg(QWidget* parent, zelvan::LineClock* lineClock) : QDialog(parent) {
  InitZelvanResources();
  setWindowTitle(QStringLiteral("NorvikV00_SCI"));
  setWindowIcon(QIcon(QStringLiteral(":/zelvan/zelvan.png")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setFont(zelvan::TemplateFont::Song(10));
  layout_ = std::make_unique<ConsoleLayout>(*this);
  CreateCore(lineClock);
  CreatePanels();
  ConnectButtons();
  resize(zelvan::DialogUnits::ToPixels(font(), 403, 430).expandedTo(minimumSizeHint()));
  // In the screen's corner, not its middle: the sub-windows then find room
  // beside and below the console rather than over its controls.
  move(screen()->availableGeometry().topLeft());
}

ZelvanDlg::~ZelvanDlg() { TearDown(); }

zelvan::ConsoleCore& ZelvanDlg::Console() { return core_->Core(); }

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
  recording_.reset();
  delete insights_;  // leaves the core, ends a recording
  insights_ = nullptr;
  layout_->mqttState->Watch(nullptr, {});
  port_.reset();
  poll_.reset();
  core_.reset();  // a publisher sends what waits, for a bounded moment, and says offline
  view_.reset();  // and with it the loss or return it had yet to hand on
}

void ZelvanDlg::CreateCore(zelvan::LineClock* lineClock) {
  presses_ = new zelvan::PressQueue(this);
  const ConsoleLayout& c = *layout_;
  ConsoleViewAdapter::Controls controls;
  controls.status = c.statusEdit;
  controls.sent = c.sentCount;
  controls.answered = c.answeredCount;
  controls.failures = c.failureCount;
  controls.rate = c.failureRate;
  controls.send = c.sendButton;
  controls.sendLog = c.sendPane.log;
  controls.receiveLog = c.receivePane.log;
  controls.failRecord = c.failPane.log;
  view_ = std::make_unique<ConsoleViewAdapter>(controls);
  view_->SetRefreshHandlers(
      [this](const zelvan::DeviceRecords& records) {
        if (alarmWindow_) alarmWindow_->Refresh(records);
      },
      [this](const zelvan::DeviceRecords& records) {
        if (dataWindow_) dataWindow_->Refresh(records);
      });
  // A lost line is handled like a press: after any transaction under way.
  view_->SetLostHandler([this] { presses_->Press([this] { port_->OnLinkLost(); }); });
  view_->SetBackHandler([this] { presses_->Press([this] { port_->OnLinkBack(); }); });
  core_ = zelvan::ConsoleIntents::Make(*view_, clock_, lineClock);
  // Every request goes to the address the box reads as it changes.
  const auto address = [this](const QString& text) {
    core_->SetAddress(static_cast<uint8_t>(zelvan::ReadDialogInt(text.toStdString()) & 0xFF));
  };
  address(c.addressBox->currentText());
  connect(c.addressBox, &QComboBox::currentTextChanged, this, address);
  connect(c.addressBox, &QComboBox::editTextChanged, this, address);
  presses_->SetLine([core = core_.get()](std::function<void()> job) { return core->Post(std::move(job)); });
  // A press's end comes after what the line showed before it.
  presses_->SetCatchUp([view = view_.get()] { view->Flush(); });
  insights_ = new ConsoleInsights(core_->Insights(), clock_, this, &placer_);
  planSession_ = std::make_unique<zelvan::plan::PlanSession>(core_->Core());
}

void ZelvanDlg::CreatePanels() {
  pendingClose_ = std::make_unique<PendingClose>(*presses_, [this](int result) { QDialog::done(result); });
  const auto message = [this](const QString& text, const QString& details) { ShowMessage(text, details); };
  poll_ = std::make_unique<PollPanel>(*layout_, *core_, *presses_, message);
  port_ = std::make_unique<PortPanel>(*layout_, *core_, *presses_, *poll_, *pendingClose_, message);
  recording_ = std::make_unique<RecordingPanel>(*layout_, *insights_, *pendingClose_,
                                                [this] { return AskRecordFolder(); }, message);
}

void ZelvanDlg::ConnectButtons() {
  const ConsoleLayout& c = *layout_;
  const std::pair<QPushButton*, std::function<void()>> handlers[] = {
      {c.portButton, [this] { port_->OnPortButton(); }},
      {c.sendButton, [this] { presses_->Await(core_->Submit(zelvan::Command::ListItem(SelectedCommand()))); }},
      {c.readParameters, [this] { poll_->OnReadParameters(); }},
      {c.pollButton, [this] { poll_->OnPollButton(); }},
      {c.statusQuery, [this] { OnStatusQuery(); }},
      {c.alarmQuery, [this] { OnAlarmQuery(); }},
      {c.parameterSet, [this] { RunModal<ParameterSetDlg>(); }},
      {c.versionInfo, [this] { RunModal<VersionDlg>(); }},
      {c.outputControl, [this] { RunModal<OutPutControlDlg>(); }}};
  // Each goes through the press queue, so a press delivered while a
  // transaction waits (a timer, an accessibility action) runs after it.
  for (const auto& [button, handler] : handlers) {
    connect(button, &QPushButton::clicked, this, [this, handler = handler] { presses_->Press(handler); });
  }
  for (const ConsoleLayout::LogPane* pane : {&c.sendPane, &c.receivePane, &c.failPane}) {
    connect(pane->clear, &QPushButton::clicked, pane->log, &QPlainTextEdit::clear);
    connect(pane->save, &QPushButton::clicked, this, [this, id = pane->logId] { OnSaveLog(id); });
  }
  connect(c.clearStats, &QPushButton::clicked, this, [this] {
    core_->ClearStats();  // the totals and the per-command figures
    view_->Flush();  // the zeros show at once, after what came before
  });
  connect(c.statsDetail, &QPushButton::clicked, insights_, &ConsoleInsights::ShowStatsWindow);
  connect(c.trendButton, &QPushButton::clicked, insights_, &ConsoleInsights::ShowTrendWindow);
  connect(c.planButton, &QPushButton::clicked, this, &ZelvanDlg::OnPlanButton);
  connect(c.fastMode, &QCheckBox::toggled, this, [this](bool on) { core_->SetFastMode(on); });
  connect(c.reconnect, &QCheckBox::toggled, this, [this](bool on) { port_->OnReconnectBox(on); });
  connect(c.recordButton, &QPushButton::clicked, this, [this] { recording_->OnRecordButton(); });
  connect(insights_, &ConsoleInsights::RecordingFailed, this,
          [this](const QString& reason) { recording_->OnRecordingFailed(reason); });
  connect(c.aboutAction, &QAction::triggered, this, &ZelvanDlg::ShowAbout);
}

void ZelvanDlg::SetDeviceFolder(const QString& devDir) { port_->SetDeviceFolder(devDir); }

// The template's start state stays: the port box shows COM1 and the baud
// box 9600; the ports opened before join the list. The boxes beyond the
// template start as they were left.
void ZelvanDlg::Restore(const RememberedState& state) {
  restored_ = state;
  port_->SetRecent(RecentPorts::Sane(state.recentPorts));
  layout_->fastMode->setChecked(state.fastMode);
  layout_->reconnect->setChecked(state.reconnect);
  recording_->SetFolder(state.recordFolder);
  placer_.RestorePlaces(state.windowPlaces);
}

RememberedState ZelvanDlg::Remembered() const {
  RememberedState state = restored_;  // keeps what this window does not set (the language)
  state.recentPorts = port_->Recent();
  state.fastMode = layout_->fastMode->isChecked();
  state.reconnect = layout_->reconnect->isChecked();
  state.recordFolder = recording_->Folder();
  state.windowPlaces = placer_.Places();
  return state;
}

void ZelvanDlg::SetPortName(const QString& name) { layout_->portBox->setEditText(name); }

QString ZelvanDlg::PortName() const { return layout_->portBox->currentText(); }

void ZelvanDlg::Publish(std::unique_ptr<zelvan::Publishing> publisher, const QString& where) {
  layout_->mqttState->Watch(nullptr, {});
  core_->Insights().AttachPublisher(std::move(publisher));
  const zelvan::Publishing* attached = core_->Insights().Publisher();
  if (attached != nullptr) layout_->mqttState->Watch([attached] { return attached->Status(); }, where);
}

int ZelvanDlg::SelectedCommand() const {
  // A typed text that names no item selects nothing, and nothing is sent.
  return layout_->commandBox->findText(layout_->commandBox->currentText(), Qt::MatchExactly);
}

// --- closing while busy ---

bool ZelvanDlg::Busy() const { return pendingClose_ && pendingClose_->Busy(); }

void ZelvanDlg::ServeLine() {
  if (view_) view_->Flush();
}

void ZelvanDlg::done(int result) {
  if (!pendingClose_ || !pendingClose_->Defer(result)) QDialog::done(result);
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
  pendingClose_->RunBusy([this, &end] {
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
// --- sub-windows ---

void ZelvanDlg::OnStatusQuery() {
  ShowOrCreate(dataWindow_, [this] { return new DataMonitDlg(*core_, this, &placer_); });
}

void ZelvanDlg::OnAlarmQuery() {
  ShowOrCreate(alarmWindow_, [this] { return new AlarmCheckDlg(*core_, this, &placer_, &insights_->Alarms()); });
}

// The plan runs on the port as it was opened.
void ZelvanDlg::OnPlanButton() {
  ShowOrCreate(planWindow_, [this] {
    return new PlanDlg(
        *planSession_, [this] { return core_->PortOpen() ? port_->OpenedName() : QString(); }, this, &placer_);
  });
}

template <class Window>
void ZelvanDlg::RunModal() {
  pendingClose_->RunBusy([this] {
    Window window(*core_, this);
    ExecOver(window);
  });
}

void ZelvanDlg::ShowAbout() {
  pendingClose_->RunBusy([this] {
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
  pendingClose_->RunBusy([this, logId] {
    const QString path = AskSavePath(logId);
    if (!path.isEmpty()) SaveLogTo(logId, path);
  });
}
QString ZelvanDlg::AskRecordFolder() {
  return FileDialog::ExistingFolder(this, tr(console_captions::kStartRecording), recording_->Folder());
}

QString ZelvanDlg::AskSavePath(int /*logId*/) {
  return FileDialog::SaveFileName(this, tr("保存"), QString(), tr("文本文件 (*.txt);;所有文件 (*)"));
}

bool ZelvanDlg::SaveLogTo(int logId, const QString& path) {
  const QPlainTextEdit* log = layout_->Log(logId);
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
