// The trend curves over one time range: temperatures on a ℃ axis at the
// left, humidities on a % axis at the right, the set-points dashed. It
// draws what it was given and asks, by signals, for another range when the
// wheel turns or a rectangle is dragged; the value under the cursor goes
// out as text.
#pragma once

#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>

#include "insight/trend/TrendPoint.h"

class QRubberBand;

class TrendPlot final : public QWidget {
  Q_OBJECT

 public:
  // Points further apart than this (or three merge slots) are not joined:
  // the line was quiet in between.
  static constexpr int64_t kGapMs = 60 * 1000;
  static constexpr int64_t kMinWidthMs = 2000;
  static constexpr int64_t kMaxWidthMs = 24LL * 3600 * 1000;

  // A value axis's range in its unit; empty: fit to the curves.
  struct ValueRange {
    double lo = 0;
    double hi = 0;
    bool IsSet() const { return hi > lo; }
  };

  explicit TrendPlot(QWidget* parent);

  // The view is the snapshot's time range.
  void SetSnapshot(zelvan::TrendSnapshot snapshot);
  const zelvan::TrendSnapshot& Snapshot() const { return snapshot_; }
  void SetCurveShown(zelvan::TrendSeries s, bool shown);
  bool CurveShown(zelvan::TrendSeries s) const { return shown_[Index(s)]; }
  void SetValueZoom(ValueRange temperature, ValueRange humidity);
  // What the value axes span before widening to round steps.
  ValueRange TemperatureRange() const { return zoomTemp_.IsSet() ? zoomTemp_ : fitTemp_; }
  ValueRange HumidityRange() const { return zoomHumidity_.IsSet() ? zoomHumidity_ : fitHumidity_; }

  // Draws the view into `target`; with `legend`, a legend strip on top (for
  // the picture export, where the legend buttons are not part of it).
  void Render(QPainter& painter, const QRect& target, bool legend) const;
  // The time under x and each shown curve's nearest value there.
  QString ReadoutAt(int x) const;
  // The plotting area inside the widget.
  QRectF PlotArea() const;

  static QColor CurveColor(zelvan::TrendSeries s);
  static bool CurveDashed(zelvan::TrendSeries s);

 signals:
  void TimeZoomRequested(qint64 fromMs, qint64 toMs);
  void RectZoomRequested(qint64 fromMs, qint64 toMs, TrendPlot::ValueRange temperature,
                         TrendPlot::ValueRange humidity);
  void ReadoutChanged(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Frame;

  static size_t Index(zelvan::TrendSeries s) { return static_cast<size_t>(s); }
  Frame MakeFrame(const QRectF& area) const;
  void FitValueRanges();
  void DrawGrid(QPainter& p, const Frame& f) const;
  void DrawCurve(QPainter& p, const Frame& f, zelvan::TrendSeries s) const;
  bool Reopened(int64_t fromMs, int64_t toMs) const;
  void DrawLegend(QPainter& p, const QRectF& strip) const;
  void DrawCursor(QPainter& p, const Frame& f) const;
  const zelvan::TrendPoint* Nearest(zelvan::TrendSeries s, int64_t utcMs) const;

  zelvan::TrendSnapshot snapshot_;
  std::array<bool, zelvan::kTrendSeriesCount> shown_{true, true, true, true, true};
  ValueRange zoomTemp_, zoomHumidity_;  // from a dragged rectangle
  ValueRange fitTemp_, fitHumidity_;    // from the curves
  QRubberBand* band_ = nullptr;
  QPoint bandOrigin_;
  int cursorX_ = -1;
};

Q_DECLARE_METATYPE(TrendPlot::ValueRange)
