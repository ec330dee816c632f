// The trend window: the five curves of the trend store over 10 minutes, an
// hour or a day, the newest answer at the right edge. It takes a snapshot
// from its own timer and never waits on the line worker beyond the store's
// brief lock. A pause, a wheel turn or a dragged rectangle freezes the view
// (the store keeps collecting); "回到实时" follows the newest answers again.
// Modeless; it deletes itself when closed. Controls carry object names.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

#include "ui/trend/TrendPlot.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace zelvan {
class TrendStore;
class UtcClock;
}  // namespace zelvan

class SubWindowPlacer;

class TrendDlg final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 500;
  static constexpr std::array<int64_t, 3> kSpansMs{10LL * 60 * 1000, 3600LL * 1000,
                                                   24LL * 3600 * 1000};

  enum class ExportResult { kSaved, kFailed };
  // Asks where to save: caption, suggested file name, filter; empty: cancelled.
  using FileChooser = std::function<QString(const QString&, const QString&, const QString&)>;

  // A `placer` (the console's) puts the window beside its parent.
  TrendDlg(zelvan::TrendStore& store, const zelvan::UtcClock& clock, QWidget* parent,
           SubWindowPlacer* placer = nullptr);

  // Follows the newest answer unless the view is frozen. The window's timer
  // calls it; tests call it directly.
  void Refresh();
  // The view as shown (PNG, legend strip on top) and its data (CSV).
  ExportResult ExportPng(const QString& path) const;
  ExportResult ExportCsv(const QString& path) const;
  void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  TrendPlot* Plot() const { return plot_; }
  bool Following() const { return !frozen_; }
  int64_t ViewFromMs() const { return fromMs_; }
  int64_t ViewToMs() const { return toMs_; }

 private:
  void BuildLayout();
  QWidget* MakeToolRow();
  QWidget* MakeLegend();
  void SelectSpan(int64_t spanMs);
  void SetFrozen(bool frozen);
  void BackToLive();
  void ZoomTime(qint64 fromMs, qint64 toMs);
  void ZoomRect(qint64 fromMs, qint64 toMs, TrendPlot::ValueRange temperature,
                TrendPlot::ValueRange humidity);
  void Show(int64_t fromMs, int64_t toMs);
  int64_t NowMs() const;
  int64_t LiveRightMs() const;
  void Export(const QString& caption, const char* extension, const QString& filter,
              ExportResult (TrendDlg::*save)(const QString&) const);

  zelvan::TrendStore& store_;
  const zelvan::UtcClock& clock_;
  TrendPlot* plot_ = nullptr;
  QLabel* readout_ = nullptr;
  QPushButton* pause_ = nullptr;
  QTimer* timer_ = nullptr;
  int64_t spanMs_ = kSpansMs[0];
  bool frozen_ = false;  // paused or zoomed: the view stays where it is
  int64_t fromMs_ = 0;
  int64_t toMs_ = 0;
  FileChooser chooser_;
};
