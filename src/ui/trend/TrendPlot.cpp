/*
 * Maps a snapshot of time-stamped points to pixels, and mouse positions back to times and values.
 * Painting, the readout and the mouse gestures build a Frame from the snapshot's time range and
 * the current value ranges, so they agree on where a point lies. New data or a switched curve
 * refits the value ranges before the repaint. A wheel turn or a drag leaves the view as it is and
 * only emits the wanted range; the view moves when a new snapshot or value zoom is set. The
 * cursor's x is kept between events, so the readout stays current under a mouse at rest.
 */
#include "ui/trend/TrendPlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "insight/trend/TrendCsv.h"
#include "ui/common/ProtocolTexts.h"
#include "ui/trend/TrendAxis.h"

using zelvan::TrendAxis;
using zelvan::TrendPoint;
using zelvan::TrendSeries;

namespace {

// The side margins hold the value labels, the top one the unit signs and the bottom one the time
// labels. PlotArea and Render must subtract the same margins, or the cursor would no longer meet
// the curves.
constexpr double kLeft = 58, kRight = 58, kTop = 22, kBottom = 26;
constexpr double kLegendHeight = 26;
constexpr int kBandMinPx = 6;

bool IsHumidity(TrendSeries s) {
  return s == TrendSeries::kIndoorHumidity || s == TrendSeries::kHumiditySetpoint;
}

QString Utf8(const char* s) { return QString::fromUtf8(s); }

// Room around the data: a flat curve still gets a band of ±1 unit.
TrendPlot::ValueRange Padded(double lo, double hi, TrendPlot::ValueRange empty) {
  // FitValueRanges starts with lo above hi, so this case means that no point was counted.
  if (lo > hi) return empty;
  // Readings from 23.0 to 23.4 give 22.2 to 24.2, centred on their middle, so that small noise
  // does not fill the whole height.
  if (hi - lo < 2) return {(lo + hi) / 2 - 1, (lo + hi) / 2 + 1};
  const double pad = (hi - lo) * 0.05;
  return {lo - pad, hi + pad};
}

}  // namespace

// The linear mapping between one pixel area and the time and value ranges shown in it. X and T
// undo each other, as do Y and V. They divide by the width, the height and the ranges, so none of
// these may be zero.
struct TrendPlot::Frame {
  QRectF area;
  int64_t from = 0;
  int64_t to = 1;
  TrendAxis::Scale temp, humidity;

  double X(int64_t t) const {
    return area.left() + static_cast<double>(t - from) * area.width() / static_cast<double>(to - from);
  }
  // With 600000 ms across 600 pixels, a point 150 pixels right of the edge is from + 150000.
  int64_t T(double x) const {
    return from + std::llround((x - area.left()) * static_cast<double>(to - from) / area.width());
  }
  // Pixel y grows downward, so values are measured up from the bottom: on a scale from 20 to 30
  // that is 200 pixels high, 25 lies 100 pixels above the bottom edge.
  double Y(const TrendAxis::Scale& s, double v) const {
    return area.bottom() - (v - s.lo) * area.height() / (s.hi - s.lo);
  }
  double V(const TrendAxis::Scale& s, double y) const {
    return s.lo + (area.bottom() - y) * (s.hi - s.lo) / area.height();
  }
  const TrendAxis::Scale& ScaleOf(TrendSeries s) const { return IsHumidity(s) ? humidity : temp; }
};

TrendPlot::TrendPlot(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events would arrive only while a button is held, and the readout would
  // not follow the mouse.
  setMouseTracking(true);
  setMinimumSize(480, 260);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  band_ = new QRubberBand(QRubberBand::Rectangle, this);
  // With no points yet this sets the default axes, 0 to 40 and 0 to 100, so the first paint
  // already has a usable scale.
  FitValueRanges();
}

void TrendPlot::SetSnapshot(zelvan::TrendSnapshot snapshot) {
  snapshot_ = std::move(snapshot);
  FitValueRanges();
  update();
  // The curves can move under a mouse at rest, which sends no event of its own. A cursorX_ of -1
  // means that there is no cursor.
  if (cursorX_ >= 0) emit ReadoutChanged(ReadoutAt(cursorX_));
}

void TrendPlot::SetCurveShown(TrendSeries s, bool shown) {
  shown_[Index(s)] = shown;
  // Hidden curves do not count in the fit, so the remaining ones spread over the freed height.
  FitValueRanges();
  update();
}

// A range that is not set hands its axis back to the fitted range, which is kept beside the zoom
// and needs no new fit here.
void TrendPlot::SetValueZoom(ValueRange temperature, ValueRange humidity) {
  zoomTemp_ = temperature;
  zoomHumidity_ = humidity;
  update();
}

QRectF TrendPlot::PlotArea() const { return QRectF(rect()).adjusted(kLeft, kTop, -kRight, -kBottom); }

// A set-point shares the colour of its indoor curve; only the dashes from CurveDashed tell the two
// apart.
QColor TrendPlot::CurveColor(TrendSeries s) {
  switch (s) {
    case TrendSeries::kIndoorTemp:
    case TrendSeries::kTempSetpoint:
      return QColor(0xD6, 0x27, 0x28);
    case TrendSeries::kOutdoorTemp:
      return QColor(0xE0, 0x8A, 0x00);
    case TrendSeries::kIndoorHumidity:
    case TrendSeries::kHumiditySetpoint:
      return QColor(0x1F, 0x6F, 0xB4);
  }
  return Qt::black;
}

bool TrendPlot::CurveDashed(TrendSeries s) {
  return s == TrendSeries::kTempSetpoint || s == TrendSeries::kHumiditySetpoint;
}

void TrendPlot::FitValueRanges() {
  // Index 0 collects temperatures and index 1 humidities. The limits start inside out, so the
  // first point replaces both.
  double lo[2] = {1e9, 1e9};
  double hi[2] = {-1e9, -1e9};
  for (size_t i = 0; i < zelvan::kTrendSeriesCount; ++i) {
    if (!shown_[i]) continue;
    const int axis = IsHumidity(static_cast<TrendSeries>(i)) ? 1 : 0;
    for (const TrendPoint& p : snapshot_.series[i]) {
      // A series may hold points outside the view; they must not stretch the axes.
      if (p.utcMs < snapshot_.fromMs || p.utcMs > snapshot_.toMs) continue;
      // The extremes of a merged point count, not its value, so that its spread line fits too.
      // Points hold tenths: 235 is 23.5.
      lo[axis] = std::min(lo[axis], p.min / 10.0);
      hi[axis] = std::max(hi[axis], p.max / 10.0);
    }
  }
  fitTemp_ = Padded(lo[0], hi[0], {0, 40});
  fitHumidity_ = Padded(lo[1], hi[1], {0, 100});
}

TrendPlot::Frame TrendPlot::MakeFrame(const QRectF& area) const {
  Frame f;
  f.area = area;
  f.from = snapshot_.fromMs;
  // Keeps the range at least 1 ms wide, because X and the grid divide by it.
  f.to = std::max(snapshot_.toMs, snapshot_.fromMs + 1);
  // Roughly one tick for every 45 pixels: an area 212 pixels high asks for 4.
  const int ticks = std::max(2, static_cast<int>(area.height() / 45));
  // Each axis chooses for itself, so one can be zoomed while the other still fits its curves.
  const auto scale = [ticks](ValueRange zoom, ValueRange fit) {
    if (!zoom.IsSet()) return TrendAxis::NiceScale(fit.lo, fit.hi, ticks);
    // A dragged rectangle is shown as drawn, ticks at round values inside it.
    TrendAxis::Scale s = TrendAxis::NiceScale(zoom.lo, zoom.hi, ticks);
    s.lo = zoom.lo;
    s.hi = zoom.hi;
    return s;
  };
  f.temp = scale(zoomTemp_, fitTemp_);
  f.humidity = scale(zoomHumidity_, fitHumidity_);
  return f;
}

void TrendPlot::Render(QPainter& p, const QRect& target, bool legend) const {
  // The clip set below must not outlive this call: paintEvent goes on drawing with the same
  // painter.
  p.save();
  p.setFont(font());
  p.fillRect(target, Qt::white);
  QRectF whole(target);
  if (legend) {
    DrawLegend(p, QRectF(whole.left(), whole.top(), whole.width(), kLegendHeight));
    whole.setTop(whole.top() + kLegendHeight);
  }
  // The frame comes from the target and not from the widget, so a picture can have a size of its
  // own.
  const Frame f = MakeFrame(whole.adjusted(kLeft, kTop, -kRight, -kBottom));
  DrawGrid(p, f);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Clipping starts after the grid, whose labels lie in the margins. Without it, points beyond the
  // time range or a value zoom would be drawn over those labels.
  p.setClipRect(f.area);
  bool any = false;
  for (size_t i = 0; i < zelvan::kTrendSeriesCount; ++i) {
    if (!shown_[i] || snapshot_.series[i].empty()) continue;
    any = true;
    DrawCurve(p, f, static_cast<TrendSeries>(i));
  }
  if (!any) {
    p.setPen(Qt::gray);
    p.drawText(f.area, Qt::AlignCenter, tr("尚无数据"));
  }
  p.restore();
}

void TrendPlot::DrawGrid(QPainter& p, const Frame& f) const {
  const QPen grid(QColor(0xE2, 0xE2, 0xE2), 1);
  const QPen text(QColor(0x40, 0x40, 0x40));
  const double left = f.area.left(), right = f.area.right();
  for (double v : TrendAxis::ValueTicks(f.temp)) {
    const double y = f.Y(f.temp, v);
    p.setPen(grid);
    p.drawLine(QPointF(left, y), QPointF(right, y));
    p.setPen(text);
    p.drawText(QRectF(left - kLeft, y - 10, kLeft - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(v, 'g', 6));
  }
  // The right axis gets labels only; the horizontal grid lines belong to the temperature ticks.
  for (double v : TrendAxis::ValueTicks(f.humidity)) {
    const double y = f.Y(f.humidity, v);
    p.drawText(QRectF(right + 6, y - 10, kRight - 6, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(v, 'g', 6));
  }
  const double pxPerMs = f.area.width() / static_cast<double>(f.to - f.from);
  // The 90 pixels match the width of the label boxes drawn below, so change them together.
  const int64_t step = TrendAxis::TimeStep(pxPerMs, 90);
  for (int64_t t : TrendAxis::TimeTicks(f.from, f.to, step)) {
    const double x = f.X(t);
    p.setPen(grid);
    p.drawLine(QPointF(x, f.area.top()), QPointF(x, f.area.bottom()));
    p.setPen(text);
    p.drawText(QRectF(x - 45, f.area.bottom() + 4, 90, kBottom - 4), Qt::AlignHCenter | Qt::AlignTop,
               TrendAxis::TimeLabel(t, step));
  }
  p.drawText(QRectF(left - kLeft, f.area.top() - kTop, kLeft - 6, kTop), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("℃"));
  p.drawText(QRectF(right + 6, f.area.top() - kTop, kRight - 6, kTop), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("%"));
  p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
  p.drawRect(f.area);
}

// Whether the port was opened again after `fromMs`, up to `toMs`.
bool TrendPlot::Reopened(int64_t fromMs, int64_t toMs) const {
  // The breaks must be in ascending order. With a break at 200, the step from 100 to 200 counts as
  // reopened, but the step from 200 to 300 does not, so a break falls into one step only.
  const auto next = std::upper_bound(snapshot_.breaks.begin(), snapshot_.breaks.end(), fromMs);
  return next != snapshot_.breaks.end() && *next <= toMs;
}

void TrendPlot::DrawCurve(QPainter& p, const Frame& f, TrendSeries s) const {
  const std::vector<TrendPoint>& points = snapshot_.series[Index(s)];
  const TrendAxis::Scale& scale = f.ScaleOf(s);
  // The limit grows with merging: slots of 30 s allow 90 s, while slots of 10 s stay at the 60 s
  // minimum.
  const int64_t gap = std::max(kGapMs, 3 * snapshot_.slotMs);
  QPen pen(CurveColor(s), 1);
  if (CurveDashed(s)) pen.setStyle(Qt::DashLine);
  QVector<QPointF> line;
  QVector<QLineF> spreads;  // merged points: from their minimum to their maximum
  line.reserve(static_cast<qsizetype>(points.size()));
  // Draws the run collected so far and empties it. A run of one point becomes a dot, since a
  // polyline needs two points to show; an empty run draws nothing.
  const auto flush = [&] {
    p.setPen(pen);
    if (line.size() == 1) {
      p.setBrush(pen.color());
      p.drawEllipse(line.front(), 1.8, 1.8);
    } else if (line.size() > 1) {
      p.drawPolyline(line.constData(), static_cast<int>(line.size()));
    }
    line.clear();
  };
  for (size_t k = 0; k < points.size(); ++k) {
    const TrendPoint& pt = points[k];
    // The test comes before the point is appended, so the point after a gap begins the next run.
    if (k > 0 && (pt.utcMs - points[k - 1].utcMs > gap || Reopened(points[k - 1].utcMs, pt.utcMs))) flush();
    const double x = f.X(pt.utcMs);
    line.append(QPointF(x, f.Y(scale, pt.value / 10.0)));
    if (pt.min != pt.max) spreads.append(QLineF(x, f.Y(scale, pt.min / 10.0), x, f.Y(scale, pt.max / 10.0)));
  }
  // No later point ends the last run, so it is drawn here.
  flush();
  if (!spreads.isEmpty()) {
    QColor faint = CurveColor(s);
    faint.setAlpha(110);
    p.setPen(QPen(faint, 1));
    p.drawLines(spreads);
  }
}

void TrendPlot::DrawLegend(QPainter& p, const QRectF& strip) const {
  double x = strip.left() + kLeft;
  const double y = strip.center().y();
  for (size_t i = 0; i < zelvan::kTrendSeriesCount; ++i) {
    if (!shown_[i]) continue;
    const auto s = static_cast<TrendSeries>(i);
    QPen pen(CurveColor(s), 2);
    if (CurveDashed(s)) pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawLine(QPointF(x, y), QPointF(x + 26, y));
    const QString name = zelvan::ProtocolTexts::Translate(zelvan::kTrendSeriesNames[i]) + QStringLiteral("(") +
                         Utf8(zelvan::kTrendSeriesUnits[i]) + QStringLiteral(")");
    p.setPen(Qt::black);
    const double width = p.fontMetrics().horizontalAdvance(name);
    p.drawText(QRectF(x + 32, strip.top(), width + 4, strip.height()), Qt::AlignVCenter, name);
    // The next entry starts after this one's line, text and spacing: a name 80 pixels wide moves x
    // on by 136.
    x += 32 + width + 24;
  }
}

void TrendPlot::DrawCursor(QPainter& p, const Frame& f) const {
  // This also covers the -1 left by leaveEvent, which lies left of the area.
  if (cursorX_ < f.area.left() || cursorX_ > f.area.right()) return;
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DotLine));
  p.drawLine(QPointF(cursorX_, f.area.top()), QPointF(cursorX_, f.area.bottom()));
  const int64_t t = f.T(cursorX_);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (size_t i = 0; i < zelvan::kTrendSeriesCount; ++i) {
    const auto s = static_cast<TrendSeries>(i);
    // The ring marks a stored point and not a value interpolated at the cursor, so it may sit a
    // little beside the dotted line.
    const TrendPoint* near = shown_[i] ? Nearest(s, t) : nullptr;
    if (near == nullptr) continue;
    p.setPen(QPen(CurveColor(s), 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(f.X(near->utcMs), f.Y(f.ScaleOf(s), near->value / 10.0)), 3.5, 3.5);
  }
}

const TrendPoint* TrendPlot::Nearest(TrendSeries s, int64_t utcMs) const {
  const std::vector<TrendPoint>& points = snapshot_.series[Index(s)];
  // The binary search needs the points in time order. The candidates are the first point at or
  // after the time and the one before it; on a tie the later one wins, so with points at 1000 and
  // 2000 the time 1500 gives 2000.
  const auto after = std::lower_bound(points.begin(), points.end(), utcMs,
                                      [](const TrendPoint& p, int64_t t) { return p.utcMs < t; });
  const TrendPoint* best = nullptr;
  if (after != points.end()) best = &*after;
  if (after != points.begin() && (best == nullptr || utcMs - (after - 1)->utcMs < best->utcMs - utcMs)) {
    best = &*(after - 1);
  }
  // Half the joining gap: between two joined points the nearer one is always within reach, while
  // the middle of a longer quiet stretch gives no value.
  const int64_t reach = std::max(kGapMs, 3 * snapshot_.slotMs) / 2;
  if (best == nullptr || std::llabs(best->utcMs - utcMs) > reach) return nullptr;
  return best;
}

QString TrendPlot::ReadoutAt(int x) const {
  const Frame f = MakeFrame(PlotArea());
  // An empty text clears the readout while the mouse is over the margins.
  if (x < f.area.left() || x > f.area.right()) return {};
  const int64_t t = f.T(x);
  QString text = TrendAxis::TimeLabel(t, 1000);
  for (size_t i = 0; i < zelvan::kTrendSeriesCount; ++i) {
    const TrendPoint* near = shown_[i] ? Nearest(static_cast<TrendSeries>(i), t) : nullptr;
    if (near == nullptr) continue;
    const QString unit = Utf8(zelvan::kTrendSeriesUnits[i]);
    text += QStringLiteral("  ") + zelvan::ProtocolTexts::Translate(zelvan::kTrendSeriesNames[i]) + QLatin1Char(' ') +
            QString::fromStdString(zelvan::TenthsText(near->value)) + unit;
    if (near->min != near->max) {
      text += QStringLiteral("(") + QString::fromStdString(zelvan::TenthsText(near->min)) +
              QStringLiteral("~") + QString::fromStdString(zelvan::TenthsText(near->max)) +
              QStringLiteral(")");
    }
  }
  return text;
}

void TrendPlot::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  Render(p, rect(), false);
  // Without a legend, Render uses this same area, so the rings land on the curves.
  DrawCursor(p, MakeFrame(PlotArea()));
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
  // Only a press inside the plotting area shows the band; its visibility then tells the move and
  // release handlers that a drag is under way.
  if (event->button() != Qt::LeftButton || !PlotArea().contains(event->position())) return;
  bandOrigin_ = event->position().toPoint();
  band_->setGeometry(QRect(bandOrigin_, QSize()));
  band_->show();
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  cursorX_ = at.x();
  if (band_->isVisible()) {
    // Normalizing allows a drag up or to the left, and the intersection keeps the band off the
    // margins.
    band_->setGeometry(QRect(bandOrigin_, at).normalized().intersected(PlotArea().toRect()));
  }
  update();
  emit ReadoutChanged(ReadoutAt(cursorX_));
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !band_->isVisible()) return;
  band_->hide();
  const QRect r = QRect(bandOrigin_, event->position().toPoint()).normalized().intersected(
      PlotArea().toRect());
  if (r.width() < kBandMinPx || r.height() < kBandMinPx) return;  // a click, not a drag
  const Frame f = MakeFrame(PlotArea());
  int64_t from = f.T(r.left());
  int64_t to = f.T(r.right());
  // A narrow drag is widened about its middle: 10000 to 10500 becomes 9250 to 11250.
  if (to - from < kMinWidthMs) {
    const int64_t mid = from + (to - from) / 2;
    from = mid - kMinWidthMs / 2;
    to = from + kMinWidthMs;
  }
  // The rectangle's bottom has the larger y and so the lower value; it goes first as lo. One
  // rectangle gives a range on each axis.
  emit RectZoomRequested(from, to, ValueRange{f.V(f.temp, r.bottom()), f.V(f.temp, r.top())},
                         ValueRange{f.V(f.humidity, r.bottom()), f.V(f.humidity, r.top())});
}

void TrendPlot::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  const Frame f = MakeFrame(PlotArea());
  // A pointer over a margin zooms about the nearer edge.
  const double x = std::clamp(event->position().x(), f.area.left(), f.area.right());
  const int64_t anchor = f.T(x);
  // One usual wheel notch is 120: forward turns 10 minutes into 8, backward into 12.5.
  const double width = static_cast<double>(f.to - f.from) * std::pow(0.8, delta / 120.0);
  const auto newWidth = static_cast<int64_t>(
      std::clamp(width, static_cast<double>(kMinWidthMs), static_cast<double>(kMaxWidthMs)));
  // Keeps the time under the pointer in place: a quarter of the way across, a new width of 480000
  // ms starts 120000 ms before the anchor.
  const double share = (x - f.area.left()) / f.area.width();
  const int64_t from = anchor - static_cast<int64_t>(share * static_cast<double>(newWidth));
  emit TimeZoomRequested(from, from + newWidth);
  event->accept();
}

void TrendPlot::leaveEvent(QEvent* /*event*/) {
  // Without this reset, each new snapshot would go on sending a readout for a mouse that has left.
  cursorX_ = -1;
  update();
  emit ReadoutChanged(QString());
}
