/*
 * Mirrors the alarm history into a table by polling. Each timer tick compares the history's
 * version with the one last shown and returns at once when they match; otherwise the rows are
 * filled again from the newest change down.
 */
#include "ui/windows/AlarmHistoryList.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "protocol/AlarmLamps.h"
#include "insight/alarms/AlarmHistory.h"
#include "ui/common/ProtocolTexts.h"
#include "util/TimeText.h"

AlarmHistoryList::AlarmHistoryList(const zelvan::AlarmHistory& history, QWidget* parent)
    : QWidget(parent), history_(history) {
  table_ = new QTableWidget(0, 3, this);
  table_->setObjectName(QStringLiteral("history"));
  table_->setHorizontalHeaderLabels(
      {tr("时间"), tr("报警名称"), tr("状态")});
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The label takes the free width; time and state keep to their texts.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  // Fits the header, eight rows and the frame exactly; a longer history scrolls inside this
  // height.
  table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() +
                         kVisibleRows * table_->verticalHeader()->defaultSectionSize() +
                         2 * table_->frameWidth());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(table_);

  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &AlarmHistoryList::Refresh);
  timer_->start(kRefreshMs);
  // Fills the table now instead of after the first timer tick.
  Refresh();
}

void AlarmHistoryList::Refresh() {
  // The version is read before the list. A change that arrives in between causes one more redraw
  // at the next tick; in the reverse order it could be missed. The initial UINT64_MAX lets the
  // first call through even at version 0.
  const uint64_t version = history_.Version();
  if (version == shownVersion_) return;
  shownVersion_ = version;
  const std::vector<zelvan::AlarmChange> changes = history_.NewestFirst();
  table_->setRowCount(static_cast<int>(changes.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const zelvan::AlarmChange& c = changes[static_cast<size_t>(row)];
    const QString cells[3] = {QString::fromStdString(zelvan::ConsoleDateTimeText(c.utcMs)),
                              zelvan::ProtocolTexts::Translate(zelvan::AlarmLabel(c.entry)),
                              c.raised ? tr("报警") : tr("恢复")};
    for (int column = 0; column < 3; ++column) {
      QTableWidgetItem* item = table_->item(row, column);
      // Cells in new rows have no item yet. Existing items are reused, and the table owns them.
      if (item == nullptr) table_->setItem(row, column, item = new QTableWidgetItem);
      item->setText(cells[column]);
      // The colour is set at each redraw because a newer change moves the older ones down into
      // other rows' items.
      if (column == 2) item->setForeground(c.raised ? QColor(0xC0, 0, 0) : QColor(0, 0x80, 0));
    }
  }
}
