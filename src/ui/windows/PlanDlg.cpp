#include "ui/windows/PlanDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "plan/JunitReport.h"
#include "plan/PlanJson.h"
#include "plan/PlanReader.h"
#include "plan/PlanTable.h"
#include "ui/common/SubWindowPlacer.h"
#include "util/TerminalText.h"

namespace {

const char* const kColumns[] = {QT_TRANSLATE_NOOP("PlanDlg", "单元"), QT_TRANSLATE_NOOP("PlanDlg", "步骤"),
                                QT_TRANSLATE_NOOP("PlanDlg", "结果"), QT_TRANSLATE_NOOP("PlanDlg", "测得"),
                                QT_TRANSLATE_NOOP("PlanDlg", "用时")};

const QColor kPassColor(0xC6, 0xEF, 0xC6);
const QColor kFailColor(0xF6, 0xC1, 0xC1);
const QColor kSkipColor(0xE4, 0xE4, 0xE4);
const QColor kRunningColor(0xFF, 0xF0, 0xA8);

// The plan's and the unit's words, their control characters escaped as the
// plan's table escapes them (a unit's ESC or line feed stays visible text).
QString Q(const std::string& text) { return QString::fromStdString(zelvan::TerminalText::Escaped(text)); }

// "<line>:<address>" as the table shows it: the line's own name (the last
// part of a device path, which tells the adapters apart) and the address,
// so the units of one line stay apart however narrow the column.
QString UnitName(const QString& unit) {
  const qsizetype colon = unit.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0) return unit;
  const QString line = unit.left(colon);
  // A bare number (pts/3) says little without its folder.
  qsizetype from = line.lastIndexOf(QLatin1Char('/'));
  bool number = false;
  (void)line.mid(from + 1).toUInt(&number);
  if (number && from > 0) from = line.lastIndexOf(QLatin1Char('/'), from - 1);
  return line.mid(from + 1) + QLatin1Char(':') + unit.mid(colon + 1);
}

QString VerdictText(zelvan::plan::Verdict verdict) {
  using zelvan::plan::Verdict;
  switch (verdict) {
    case Verdict::kPass:
      return QCoreApplication::translate("PlanDlg", "通过");
    case Verdict::kFail:
      return QCoreApplication::translate("PlanDlg", "失败");
    default:
      return QCoreApplication::translate("PlanDlg", "跳过");
  }
}

}  // namespace

PlanDlg::PlanDlg(zelvan::plan::PlanSession& session, std::function<QString()> openPort,
                 QWidget* parent, SubWindowPlacer* placer)
    : QDialog(parent), session_(session), openPort_(std::move(openPort)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(tr("测试计划"));
  setModal(false);
  BuildControls();
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &PlanDlg::Refresh);
  timer_->start(kRefreshMs);
  Refresh();
  resize(760, 420);
  if (placer != nullptr) placer->Place(*this);
  show();
  activateWindow();
}

PlanDlg::~PlanDlg() = default;

void PlanDlg::BuildControls() {
  auto* column = new QVBoxLayout(this);
  auto* fileRow = new QHBoxLayout;
  auto* fileLabel = new QLabel(tr("计划文件:"), this);
  planPath_ = new QLineEdit(this);
  planPath_->setObjectName(QStringLiteral("planPath"));
  fileLabel->setBuddy(planPath_);
  browse_ = new QPushButton(tr("浏览..."), this);
  browse_->setObjectName(QStringLiteral("browse"));
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(planPath_, 1);
  fileRow->addWidget(browse_);
  column->addLayout(fileRow);

  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton(tr("开始"), this);
  stop_ = new QPushButton(tr("停止"), this);
  save_ = new QPushButton(tr("保存报告..."), this);
  start_->setObjectName(QStringLiteral("start"));
  stop_->setObjectName(QStringLiteral("stop"));
  save_->setObjectName(QStringLiteral("save"));
  for (QPushButton* button : {start_, stop_, save_}) buttons->addWidget(button);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addWidget(BuildTable(), 1);

  auto* promptRow = new QHBoxLayout;
  prompt_ = new QLabel(this);
  prompt_->setObjectName(QStringLiteral("prompt"));
  prompt_->setWordWrap(true);
  continue_ = new QPushButton(tr("继续"), this);
  continue_->setObjectName(QStringLiteral("continue"));
  promptRow->addWidget(prompt_, 1);
  promptRow->addWidget(continue_);
  column->addLayout(promptRow);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(status_);
  // Enter presses none of them by default: a plan starts only when asked
  // to. On 继续 it goes on, as the prompt says (keyPressEvent).
  for (QPushButton* button : {browse_, start_, stop_, save_, continue_}) button->setAutoDefault(false);

  connect(browse_, &QPushButton::clicked, this, &PlanDlg::Browse);
  connect(start_, &QPushButton::clicked, this, &PlanDlg::StartPlan);
  connect(stop_, &QPushButton::clicked, this, [this] { session_.Stop(); });
  connect(save_, &QPushButton::clicked, this, &PlanDlg::SaveReport);
  connect(continue_, &QPushButton::clicked, this, [this] { session_.Confirm(); });
}

QTableWidget* PlanDlg::BuildTable() {
  table_ = new QTableWidget(0, kColumnCount, this);
  table_->setObjectName(QStringLiteral("steps"));
  QStringList heads;
  for (const char* head : kColumns) heads << tr(head);
  table_->setHorizontalHeaderLabels(heads);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setWordWrap(false);  // a row a line; the whole text is the cell's tool tip
  table_->setTextElideMode(Qt::ElideRight);
  table_->horizontalHeader()->setSectionResizeMode(kMeasured, QHeaderView::Stretch);
  table_->setColumnWidth(kUnit, 130);
  table_->setColumnWidth(kStep, 170);
  table_->setColumnWidth(kResult, 50);
  table_->setColumnWidth(kTime, 70);
  return table_;
}

// Return and the keypad's Enter on 继续 answer the prompt, as Space does.
void PlanDlg::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focusWidget() == continue_ &&
      continue_->isEnabled()) {
    continue_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PlanDlg::closeEvent(QCloseEvent* event) {
  session_.Stop();  // its units end after their step under way, restores run
  QDialog::closeEvent(event);
}

QString PlanDlg::AskPlanPath() {
  return QFileDialog::getOpenFileName(this, tr("选择测试计划"), planPath_->text(),
                                      tr("测试计划 (*.toml);;所有文件 (*)"));
}

QString PlanDlg::AskReportPath() {
  return QFileDialog::getSaveFileName(this, tr("保存报告"), QString(),
                                      tr("JUnit XML (*.xml);;JSON (*.json);;文本文件 (*.txt)"));
}

void PlanDlg::Browse() {
  const QString path = AskPlanPath();
  if (!path.isEmpty()) planPath_->setText(path);
}

void PlanDlg::SetStatus(const QString& text, bool problem) {
  status_->setText(text);
  status_->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

bool PlanDlg::StartPlan() {
  if (session_.Snapshot().running) return false;
  const QString port = openPort_();
  if (port.isEmpty()) {
    SetStatus(tr("请先打开串口。"), true);
    return false;
  }
  const zelvan::plan::PlanReadResult read =
      zelvan::plan::PlanReader::ReadFile(planPath_->text().toStdString());
  if (!read.Ok()) {
    SetStatus(Q(read.error->Text()), true);
    return false;
  }
  ShowPending(read.plan, port);
  if (!session_.Start(read.plan, port.toStdString())) {
    SetStatus(tr("无法开始测试计划。"), true);
    return false;
  }
  SetStatus(tr("运行中..."), false);
  Refresh();
  return true;
}

void PlanDlg::ShowPending(const zelvan::plan::Plan& plan, const QString& port) {
  rows_.clear();
  table_->setRowCount(0);
  shownSteps_ = 0;
  const std::vector<uint8_t> addresses =
      plan.lines.empty() ? std::vector<uint8_t>{1} : plan.lines.front().addresses;
  for (const uint8_t address : addresses) {
    for (const zelvan::plan::Step& step : plan.steps) {
      const Row row{port + QLatin1Char(':') + QString::number(address), Q(step.name), false, false};
      rows_.push_back(row);
      const int at = table_->rowCount();
      table_->insertRow(at);
      auto* unitItem = new QTableWidgetItem(UnitName(row.unit));
      unitItem->setToolTip(row.unit);
      table_->setItem(at, kUnit, unitItem);
      table_->setItem(at, kStep, new QTableWidgetItem(row.step));
      for (int c = kResult; c < kColumnCount; ++c) table_->setItem(at, c, new QTableWidgetItem);
    }
  }
}

// The first row of its unit and name not yet filled, or a new one (a
// restore, or a run started by an earlier window).
void PlanDlg::ShowStep(const zelvan::plan::StepOutcome& step) {
  const QString unit = Q(step.unit);
  const QString name = Q(step.step);
  int at = -1;
  for (size_t i = 0; i < rows_.size() && at < 0; ++i)
    if (!rows_[i].done && rows_[i].unit == unit && rows_[i].step == name) at = static_cast<int>(i);
  if (at < 0) {
    at = table_->rowCount();
    rows_.push_back({unit, name, step.restore, false});
    table_->insertRow(at);
    for (int c = 0; c < kColumnCount; ++c) table_->setItem(at, c, new QTableWidgetItem);
    table_->item(at, kUnit)->setText(UnitName(unit));
    table_->item(at, kUnit)->setToolTip(unit);
    table_->item(at, kStep)->setText(name);
  }
  rows_[static_cast<size_t>(at)].done = true;
  rows_[static_cast<size_t>(at)].failed = step.verdict == zelvan::plan::Verdict::kFail;
  using zelvan::plan::Verdict;
  table_->item(at, kResult)->setText(VerdictText(step.verdict));
  // The cell shows the first failure; its tool tip every failed check
  // and why the step failed (the table escapes the unit's texts itself).
  table_->item(at, kMeasured)->setText(QString::fromStdString(zelvan::plan::PlanTable::Measured(step)));
  table_->item(at, kMeasured)->setToolTip(QString::fromStdString(zelvan::plan::PlanTable::Details(step)));
  table_->item(at, kTime)->setText(QString::number(static_cast<double>(step.durationMs) / 1000, 'f', 2) +
                                   QStringLiteral(" s"));
  PaintRow(at, step.verdict == Verdict::kPass   ? kPassColor
               : step.verdict == Verdict::kFail ? kFailColor
                                                : kSkipColor);
  table_->scrollToItem(table_->item(at, kUnit));
}

void PlanDlg::PaintRow(int row, const QColor& color) {
  for (int c = 0; c < kColumnCount; ++c)
    if (QTableWidgetItem* item = table_->item(row, c)) item->setBackground(color);
}

void PlanDlg::Refresh() {
  const zelvan::plan::PlanProgress progress = session_.Snapshot();
  if (progress.version == shownVersion_) return;
  shownVersion_ = progress.version;
  if (progress.steps.size() < shownSteps_) shownSteps_ = 0;  // a new run
  for (; shownSteps_ < progress.steps.size(); ++shownSteps_) ShowStep(progress.steps[shownSteps_]);
  ShowState(progress);
}

void PlanDlg::ShowState(const zelvan::plan::PlanProgress& progress) {
  // The step under way is the first of the table not yet ended.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].done) continue;
    if (progress.running) PaintRow(static_cast<int>(i), kRunningColor);
    break;
  }
  const bool asking = !progress.promptText.empty();
  prompt_->setText(asking ? Q(progress.promptUnit) + QStringLiteral(": ") + Q(progress.promptText)
                          : QString());
  continue_->setEnabled(asking);
  if (asking) continue_->setFocus();
  start_->setEnabled(!progress.running);
  browse_->setEnabled(!progress.running);
  planPath_->setEnabled(!progress.running);
  stop_->setEnabled(progress.running);
  save_->setEnabled(progress.finished);
  if (!progress.finished) return;
  // Where to look first once it is over: the first failure.
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (!rows_[row].failed) continue;
    table_->scrollToItem(table_->item(static_cast<int>(row), kUnit), QAbstractItemView::PositionAtTop);
    break;
  }
  const zelvan::plan::PlanTotals totals = zelvan::plan::Totals(progress.report);
  const int status = zelvan::plan::PlanExitStatus(progress.report);
  QString text = tr("%1 个单元中 %2 个通过。").arg(totals.units).arg(totals.unitsPassed);
  if (status == zelvan::plan::kExitPortLost) text += QLatin1Char(' ') + tr("串口已丢失。");
  SetStatus(text, status != zelvan::plan::kExitPassed);
}

void PlanDlg::SaveReport() {
  const QString path = AskReportPath();
  if (!path.isEmpty()) SaveReportTo(path);
}

bool PlanDlg::SaveReportTo(const QString& path) {
  const zelvan::plan::PlanProgress progress = session_.Snapshot();
  if (!progress.finished) return false;
  std::string text;
  if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
    text = zelvan::plan::PlanJson::Build(progress.report) + "\n";
  } else if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    text = zelvan::plan::PlanTable::Header();
    for (const zelvan::plan::StepOutcome& step : progress.steps) text += zelvan::plan::PlanTable::FullStepLine(step);
    text += zelvan::plan::PlanTable::Summary(progress.report);
  } else {
    text = zelvan::plan::JunitReport::Build(progress.report);
  }
  QSaveFile file(path);
  const QByteArray bytes = QByteArray::fromStdString(text);
  const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
  SetStatus(saved ? tr("报告已保存到 %1。").arg(path) : tr("无法保存报告: %1").arg(file.errorString()), !saved);
  return saved;
}
