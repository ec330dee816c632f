#include "ui/windows/StatsDetailDlg.h"

#include "ui/common/SubWindowPlacer.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "protocol/CommandSet.h"
#include "insight/stats/CommandStats.h"
#include "ui/common/ProtocolTexts.h"

namespace {

// Column heads; the failure columns follow the causes of CommandStats.
const char* const kColumns[] = {
    QT_TRANSLATE_NOOP("StatsDetailDlg", "命令"), QT_TRANSLATE_NOOP("StatsDetailDlg", "事务"), QT_TRANSLATE_NOOP("StatsDetailDlg", "尝试"),
    QT_TRANSLATE_NOOP("StatsDetailDlg", "应答"), QT_TRANSLATE_NOOP("StatsDetailDlg", "失败"), QT_TRANSLATE_NOOP("StatsDetailDlg", "无应答"),
    QT_TRANSLATE_NOOP("StatsDetailDlg", "帧不完整"), QT_TRANSLATE_NOOP("StatsDetailDlg", "非本请求应答"),
    QT_TRANSLATE_NOOP("StatsDetailDlg", "线路不静"),
    QT_TRANSLATE_NOOP("StatsDetailDlg", "校验错"), QT_TRANSLATE_NOOP("StatsDetailDlg", "帧格式/长度错"), QT_TRANSLATE_NOOP("StatsDetailDlg", "地址/版本/CID1不符"),
    QT_TRANSLATE_NOOP("StatsDetailDlg", "返回码≠0"), QT_TRANSLATE_NOOP("StatsDetailDlg", "迟到应答"), QT_TRANSLATE_NOOP("StatsDetailDlg", "丢弃"),
    QT_TRANSLATE_NOOP("StatsDetailDlg", "最短(ms)"),
    QT_TRANSLATE_NOOP("StatsDetailDlg", "平均(ms)"), QT_TRANSLATE_NOOP("StatsDetailDlg", "P95(ms)"), QT_TRANSLATE_NOOP("StatsDetailDlg", "最长(ms)")
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// The command list's text for the twelve commands, the bare code otherwise.
QString CommandName(uint8_t cid2) {
  const auto it = std::find(zelvan::kCommandList.begin(), zelvan::kCommandList.end(), cid2);
  if (it != zelvan::kCommandList.end())
    return zelvan::ProtocolTexts::Translate(zelvan::kCommandItems[static_cast<size_t>(it - zelvan::kCommandList.begin())]);
  return QStringLiteral("%1").arg(cid2, 2, 16, QLatin1Char('0'));
}

// "3 (04×2, 05×1)": the count, then each code with its count.
QString ReturnCodes(const zelvan::CommandFigures& f) {
  const uint32_t total = f.ReturnCodeFailures();
  if (total == 0) return QStringLiteral("0");
  QStringList parts;
  for (const auto& [code, count] : f.returnCodes)
    parts << QStringLiteral("%1×%2").arg(code, 2, 16, QLatin1Char('0')).arg(count);
  return QStringLiteral("%1 (%2)").arg(total).arg(parts.join(QStringLiteral(", ")));
}

}  // namespace

StatsDetailDlg::StatsDetailDlg(const zelvan::CommandStats& stats, QWidget* parent,
                               SubWindowPlacer* placer)
    : QDialog(parent), stats_(stats) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(tr("通讯统计详情"));
  setModal(false);
  BuildTable();
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &StatsDetailDlg::Refresh);
  timer_->start(kRefreshMs);
  Refresh();
  FitWidth();  // before placing: the placer needs the size
  if (placer != nullptr) placer->Place(*this);
  show();  // the window is on screen from the moment it exists
  activateWindow();  // opened by a button: the keys go to it
}

void StatsDetailDlg::BuildTable() {
  table_ = new QTableWidget(0, kColumnCount, this);
  table_->setObjectName(QStringLiteral("table"));
  QStringList heads;
  for (const char* head : kColumns) heads << tr(head);
  table_->setHorizontalHeaderLabels(heads);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  auto* column = new QVBoxLayout(this);
  column->addWidget(table_);
}

// Every column at once, measured once the style has polished the table:
// the command column for the longest command text (rows come later), the
// counts for six digits (a day of polling). The window is as wide as the
// columns need, up to the screen's width; beyond, the table scrolls.
void StatsDetailDlg::FitWidth() {
  ensurePolished();
  table_->resizeColumnsToContents();
  const QFontMetrics metrics = table_->fontMetrics();
  int name = table_->columnWidth(0);
  for (const char* item : zelvan::kCommandItems)
    name = std::max(name, metrics.horizontalAdvance(zelvan::ProtocolTexts::Translate(item)) + 12);
  table_->setColumnWidth(0, name);
  const int digits = metrics.horizontalAdvance(QStringLiteral("0000000")) + 12;
  for (int c = 1; c < kColumnCount; ++c)
    table_->setColumnWidth(c, std::max(table_->columnWidth(c), digits));
  const QMargins margins = layout()->contentsMargins();
  const int need = table_->horizontalHeader()->length() + 2 * table_->frameWidth() + margins.left() +
                   margins.right() + table_->verticalScrollBar()->sizeHint().width();
  resize(std::min(need, screen()->availableGeometry().width()), 360);
}

void StatsDetailDlg::Refresh() {
  const zelvan::CommandStatsSnapshot s = stats_.Snapshot();
  const int rows = static_cast<int>(s.commands.size()) + 1;
  table_->setRowCount(rows);
  for (int row = 0; row + 1 < rows; ++row) {
    const zelvan::CommandFigures& f = s.commands[static_cast<size_t>(row)];
    ShowRow(row, CommandName(f.command), f);
  }
  ShowRow(rows - 1, tr("合计"), s.total);
}

void StatsDetailDlg::ShowRow(int row, const QString& name, const zelvan::CommandFigures& f) {
  const zelvan::AnswerTimeFigures& t = f.answerTime;
  auto count = [](uint32_t n) { return QString::number(n); };
  auto ms = [&t](double v, int decimals) { return t.count == 0 ? QString() : QString::number(v, 'f', decimals); };
  const QString cells[kColumnCount] = {
      name,           count(f.transactions), count(f.attempts),  count(f.answered),
      count(f.Failed()), count(f.noAnswer),  count(f.incomplete), count(f.lateOrForeign),
      count(f.lineNeverQuiet),
      count(f.checksum), count(f.malformed), count(f.mismatch),   ReturnCodes(f),
      count(f.lateAnswers), count(f.drops),  ms(t.minMs, 0),
      ms(t.meanMs, 1), ms(t.p95Ms, 0),       ms(t.maxMs, 0)};
  for (int column = 0; column < kColumnCount; ++column) {
    QTableWidgetItem* item = table_->item(row, column);
    if (item == nullptr) {
      item = new QTableWidgetItem;
      item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                         : Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, column, item);
    }
    if (item->text() != cells[column]) item->setText(cells[column]);
  }
}
