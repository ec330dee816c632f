/*
 * Shows recorded temperature and humidity curves over a chosen stretch of time and saves them as a
 * picture or a table. While live, a timer calls Refresh, which ends the view at the newest record;
 * Show then takes a snapshot from the store and hands it to the plot. Zooming checks the pause
 * button, whose toggle sets frozen_ and so stops these refreshes until the button is released.
 */
#include "ui/trend/TrendDlg.h"

#include "ui/common/SubWindowPlacer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "insight/trend/TrendCsv.h"
#include "insight/trend/TrendStore.h"
#include "ui/common/FileDialog.h"
#include "ui/common/ProtocolTexts.h"
#include "util/UtcClock.h"

using zelvan::TrendSeries;

namespace {

constexpr int64_t kConsoleZoneMs = 8LL * 3600 * 1000;
// Indexed by TrendSeries value, so the order must follow that enum.
constexpr std::array<const char*, zelvan::kTrendSeriesCount> kLegendKeys{
    "indoorTemp", "outdoorTemp", "tempSetpoint", "indoorHumidity", "humiditySetpoint"};

// Colour and dashing come from TrendPlot itself, so the legend needs no second table kept in step
// with the curves.
QIcon LineIcon(TrendSeries s) {
  QPixmap pixmap(28, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  QPen pen(TrendPlot::CurveColor(s), 2);
  if (TrendPlot::CurveDashed(s)) pen.setStyle(Qt::DashLine);
  p.setPen(pen);
  p.drawLine(1, 6, 27, 6);
  return QIcon(pixmap);
}

}  // namespace

TrendDlg::TrendDlg(zelvan::TrendStore& store, const zelvan::UtcClock& clock, QWidget* parent,
                   SubWindowPlacer* placer)
    : QDialog(parent), store_(store), clock_(clock) {
  // Closing deletes the window, so it must be created with new, and a pointer kept elsewhere must
  // not outlive it unguarded.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(tr("趋势曲线"));
  setModal(false);
  chooser_ = [this](const QString& caption, const QString& suggested, const QString& filter) {
    return FileDialog::SaveFileName(this, caption, suggested, filter);
  };
  BuildLayout();
  resize(920, 540);
  timer_ = new QTimer(this);
  timer_->setInterval(kRefreshMs);
  connect(timer_, &QTimer::timeout, this, &TrendDlg::Refresh);
  timer_->start();
  if (placer != nullptr) placer->Place(*this);
  show();  // on screen from the moment it exists, as the real-time window
  activateWindow();  // opened by a button: the keys go to it
  // Must follow show(): Refresh() returns early for a window that is not visible, and the plot
  // would wait for the first timer tick.
  Refresh();
}

void TrendDlg::BuildLayout() {
  auto* column = new QVBoxLayout(this);
  column->addWidget(MakeToolRow());
  column->addWidget(MakeLegend());
  plot_ = new TrendPlot(this);
  plot_->setObjectName(QStringLiteral("plot"));
  column->addWidget(plot_, 1);
  readout_ = new QLabel(this);
  readout_->setObjectName(QStringLiteral("readout"));
  // One text line's height is kept even while the label is empty, so the plot does not change size
  // when a readout appears.
  readout_->setMinimumHeight(readout_->fontMetrics().height() + 4);
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(readout_);
  connect(plot_, &TrendPlot::ReadoutChanged, readout_, &QLabel::setText);
  connect(plot_, &TrendPlot::TimeZoomRequested, this, &TrendDlg::ZoomTime);
  connect(plot_, &TrendPlot::RectZoomRequested, this, &TrendDlg::ZoomRect);
}

QWidget* TrendDlg::MakeToolRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  const auto button = [&](const char* text, const char* name) {
    auto* b = new QPushButton(tr(text), row);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one that the
    // operator did not choose.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
  };
  auto* spans = new QButtonGroup(row);
  const std::array<const char*, 3> texts{QT_TR_NOOP("10分钟"), QT_TR_NOOP("1小时"), QT_TR_NOOP("24小时")};
  const std::array<const char*, 3> names{"span10min", "span1h", "span24h"};
  // texts and names are indexed along with kSpansMs, so a span added there needs an entry in both.
  for (size_t i = 0; i < kSpansMs.size(); ++i) {
    QPushButton* b = button(texts[i], names[i]);
    b->setCheckable(true);
    // Checked before the connect below: SelectSpan would use plot_, which BuildLayout creates only
    // after this row.
    b->setChecked(i == 0);
    spans->addButton(b);
    // The state, not the click: a key or an accessibility press checks the
    // button too, and the view must follow whatever checked it.
    connect(b, &QPushButton::toggled, this, [this, i](bool on) {
      // The group is exclusive, so a change of span also unchecks the old button; that signal is
      // ignored.
      if (on) SelectSpan(kSpansMs[i]);
    });
  }
  layout->addSpacing(16);
  pause_ = button(QT_TR_NOOP("暂停"), "pause");
  pause_->setCheckable(true);
  connect(pause_, &QPushButton::toggled, this, &TrendDlg::SetFrozen);
  connect(button(QT_TR_NOOP("回到实时"), "live"), &QPushButton::clicked, this, &TrendDlg::BackToLive);
  layout->addStretch(1);
  connect(button(QT_TR_NOOP("导出图片"), "exportPng"), &QPushButton::clicked, this, [this] {
    Export(tr("导出图片"), "png", QStringLiteral("PNG (*.png)"), &TrendDlg::ExportPng);
  });
  connect(button(QT_TR_NOOP("导出数据"), "exportCsv"), &QPushButton::clicked, this, [this] {
    Export(tr("导出数据"), "csv", QStringLiteral("CSV (*.csv)"), &TrendDlg::ExportCsv);
  });
  return row;
}

QWidget* TrendDlg::MakeLegend() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < zelvan::kTrendSeriesCount; ++i) {
    const auto s = static_cast<TrendSeries>(i);
    auto* entry = new QCheckBox(zelvan::ProtocolTexts::Translate(zelvan::kTrendSeriesNames[i]) + QStringLiteral("(") +
                                    QString::fromUtf8(zelvan::kTrendSeriesUnits[i]) + QStringLiteral(")"),
                                row);
    entry->setObjectName(QStringLiteral("legend_") + QString::fromLatin1(kLegendKeys[i]));
    entry->setIcon(LineIcon(s));
    // Set before the connect, since the handler needs plot_ and the plot does not exist yet.
    entry->setChecked(true);
    connect(entry, &QCheckBox::toggled, this, [this, s](bool on) { plot_->SetCurveShown(s, on); });
    layout->addWidget(entry);
  }
  layout->addStretch(1);
  return row;
}

void TrendDlg::Refresh() {
  // A minimised or hidden window takes no snapshots; the store keeps collecting.
  if (frozen_ || !isVisible() || isMinimized()) return;
  // With a 10-minute span and the newest record at 14:03, the view runs from 13:53 to 14:03.
  const int64_t right = LiveRightMs();
  Show(right - spanMs_, right);
}

// The one place that sets fromMs_ and toMs_, so a CSV export or a span chosen while paused starts
// from the range on view.
void TrendDlg::Show(int64_t fromMs, int64_t toMs) {
  fromMs_ = fromMs;
  toMs_ = toMs;
  // One merged point per pixel column: each keeps its minimum and maximum.
  const auto columns = static_cast<size_t>(std::max(100.0, plot_->PlotArea().width()));
  plot_->SetSnapshot(store_.Snapshot(fromMs, toMs, columns));
}

// Live, the new span ends at the newest record. If the window is minimised, Refresh() does nothing
// now, but spanMs_ is kept for the next tick that draws.
void TrendDlg::SelectSpan(int64_t spanMs) {
  spanMs_ = spanMs;
  plot_->SetValueZoom({}, {});
  if (frozen_) {
    Show(toMs_ - spanMs_, toMs_);  // paused: the right edge stays
  } else {
    Refresh();
  }
}

// Pausing only sets the flag and leaves the view as it is. Resuming must clear the flag before
// Refresh(), which returns early while frozen_ is set.
void TrendDlg::SetFrozen(bool frozen) {
  frozen_ = frozen;
  if (frozen) return;
  plot_->SetValueZoom({}, {});
  Refresh();
}

// Goes through the pause button when it is checked, so that button and frozen_ agree. An unchecked
// button would emit no toggle, hence the direct call, which still resets the value zoom.
void TrendDlg::BackToLive() {
  if (pause_->isChecked()) {
    pause_->setChecked(false);  // toggles SetFrozen(false)
  } else {
    SetFrozen(false);
  }
}

void TrendDlg::ZoomTime(qint64 fromMs, qint64 toMs) {
  // The toggle sets frozen_; without it the next timer tick would replace the zoomed range with
  // the live one.
  pause_->setChecked(true);  // a zoomed view holds still
  Show(fromMs, toMs);
}

void TrendDlg::ZoomRect(qint64 fromMs, qint64 toMs, TrendPlot::ValueRange temperature,
                        TrendPlot::ValueRange humidity) {
  pause_->setChecked(true);
  plot_->SetValueZoom(temperature, humidity);
  Show(fromMs, toMs);
}

int64_t TrendDlg::NowMs() const { return clock_.NowMs(); }

// The newest record's time, not the clock's, so the curves stay in view when records stop coming.
// The clock serves only while the store has none.
int64_t TrendDlg::LiveRightMs() const { return store_.NewestMs().value_or(NowMs()); }

TrendDlg::ExportResult TrendDlg::ExportPng(const QString& path) const {
  QImage image(plot_->width(), plot_->height() + 26, QImage::Format_RGB32);
  {
    // The inner scope ends the painter before the image is saved.
    QPainter p(&image);
    plot_->Render(p, image.rect(), true);
  }
  return image.save(path, "PNG") ? ExportResult::kSaved : ExportResult::kFailed;
}

// Takes a fresh snapshot of the range on view, without the column count that Show() passes.
TrendDlg::ExportResult TrendDlg::ExportCsv(const QString& path) const {
  zelvan::TrendSnapshot data = store_.Snapshot(fromMs_, toMs_);
  for (size_t i = 0; i < zelvan::kTrendSeriesCount; ++i) {
    // A hidden curve is emptied, not removed, so the other series keep their index.
    if (!plot_->CurveShown(static_cast<TrendSeries>(i))) data.series[i].clear();
  }
  const std::string csv = zelvan::TrendCsv(data);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return ExportResult::kFailed;
  // The result needs no check here: QSaveFile remembers a failed write, and commit() then returns
  // false and leaves an existing file untouched.
  file.write(csv.data(), static_cast<qint64>(csv.size()));
  return file.commit() ? ExportResult::kSaved : ExportResult::kFailed;
}

void TrendDlg::Export(const QString& caption, const char* extension, const QString& filter,
                      ExportResult (TrendDlg::*save)(const QString&) const) {
  // Adding eight hours and formatting as UTC gives UTC+8 time whatever the machine's zone: 16:30
  // UTC becomes 003000 under the next day's date.
  const QString stamp = QDateTime::fromMSecsSinceEpoch(NowMs() + kConsoleZoneMs, Qt::UTC)
                            .toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString suggested = tr("趋势曲线-%1.%2").arg(stamp, QLatin1String(extension));
  const QString path = chooser_(caption, suggested, filter);
  // An empty path means no file was chosen, so nothing is written and no message appears.
  if (path.isEmpty()) return;
  if ((this->*save)(path) == ExportResult::kFailed) {
    QMessageBox::warning(this, windowTitle(), tr("无法保存文件：%1").arg(path));
  }
}
