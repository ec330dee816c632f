// The alarm window's list of alarm changes, newest first: time (the
// console's UTC+8 stamp), label, 报警 or 恢复. Redraws from the run's alarm
// history when it has grown, on a timer, so it never waits for the line.
#pragma once

#include <QWidget>
#include <cstdint>

class QTableWidget;
class QTimer;

namespace zelvan {
class AlarmHistory;
}

class AlarmHistoryList final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 500;
  static constexpr int kVisibleRows = 8;

  // `history` outlives the list.
  AlarmHistoryList(const zelvan::AlarmHistory& history, QWidget* parent);

  // Redraws when the history has changed since the last redraw.
  void Refresh();

  QTableWidget* Table() const { return table_; }

 private:
  const zelvan::AlarmHistory& history_;
  QTableWidget* table_ = nullptr;
  QTimer* timer_ = nullptr;
  uint64_t shownVersion_ = UINT64_MAX;
};
