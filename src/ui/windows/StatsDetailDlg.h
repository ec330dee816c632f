// The statistics window in detail: one row per command used so far and a
// total row, refreshed while it is open from snapshots of the per-command
// figures. Modeless; it deletes itself when closed.
#pragma once

#include <QDialog>

class QTableWidget;
class QTimer;

namespace zelvan {
class CommandStats;
struct CommandFigures;
}  // namespace zelvan

class SubWindowPlacer;

class StatsDetailDlg final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 500;

  // `stats` outlives the window.
  // A `placer` (the console's) puts the window beside its parent.
  StatsDetailDlg(const zelvan::CommandStats& stats, QWidget* parent,
                 SubWindowPlacer* placer = nullptr);

  // Rewrites the table from a fresh snapshot. User-interface thread only.
  void Refresh();

  QTableWidget* Table() const { return table_; }

 private:
  void BuildTable();
  void FitWidth();
  void ShowRow(int row, const QString& name, const zelvan::CommandFigures& figures);

  const zelvan::CommandStats& stats_;
  QTableWidget* table_ = nullptr;
  QTimer* timer_ = nullptr;
};
