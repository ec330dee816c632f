// The trend window: its controls, the view following the newest answer, the
// spans, the pause, zooming and back to live, hiding curves, the value under
// the cursor, the exports, and a worker feeding the store while it redraws.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <atomic>
#include <thread>

#include "insight/trend/TrendStore.h"
#include "ui/trend/TrendAxis.h"
#include "ui/trend/TrendDlg.h"
#include "ui/trend/TrendPlot.h"
#include "util/UtcClock.h"

using zelvan::TrendSeries;

namespace {

// The tests count their times from here. The fixture's clock stands exactly one hour later, at
// 07:00:00 UTC, so a view that ends at the clock can be told from one that ends at an answer.
constexpr int64_t kT0 = 1714543200000;  // 2024-05-01 06:00:00 UTC, 14:00 on the console
constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;

// Values are in tenths: 253 reads as 25.3 ℃ in the readout and the CSV, 550 as 55.0 % and -35 as
// -3.5 ℃.
zelvan::DecodedAnswer Analog(int64_t t, int16_t indoor, int16_t humidity, int16_t outdoor) {
  zelvan::DecodedAnswer a;
  a.utcMs = t;
  a.command = 0x42;
  a.data.indoorTemp = indoor;
  a.data.indoorHumidity = humidity;
  a.data.outdoorTemp = outdoor;
  return a;
}

// The other kind of answer, carrying only the two set-points, also in tenths: 250 reads as 25.0 ℃.
zelvan::DecodedAnswer Parameters(int64_t t, int16_t temp, int16_t humidity) {
  zelvan::DecodedAnswer a;
  a.utcMs = t;
  a.command = 0x47;
  a.data.tempSetpoint = temp;
  a.data.humiditySetpoint = humidity;
  return a;
}

// A store with an answer of each kind every second over [from, to].
struct Fixture {
  zelvan::TrendStore store;
  zelvan::FixedUtcClock clock{zelvan::UtcTime{2024, 5, 1, 7, 0, 0}};

  // Both ends are included, and the set-points come half a second after the measured values. The
  // newest answer is therefore at `to` + 500 ms when the range is a whole number of seconds, which
  // is why so many expected right edges below end in + 500.
  void Feed(int64_t from, int64_t to) {
    for (int64_t t = from; t <= to; t += 1000) {
      store.OnDecoded(Analog(t, 253, 550, -35));
      store.OnDecoded(Parameters(t + 500, 250, 600));
    }
  }
};

// Finds a control by its object name, so those names are part of what the tests rely on. A missing
// or differently typed control ends the whole run through qFatal, which names it, instead of
// letting a null pointer reach the caller.
template <class W>
W* Child(QWidget& dlg, const char* name) {
  W* w = dlg.findChild<W*>(QString::fromLatin1(name));
  if (w == nullptr) qFatal("no control %s", name);
  return w;
}

// Qt gives wheel angles in eighths of a degree, so 120 is one notch of an ordinary mouse wheel.
// sendEvent delivers at once, so the caller can check the view on its next line.
void Wheel(QWidget* plot, QPointF at, int angle) {
  QWheelEvent event(at, plot->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(plot, &event);
}

// Straight to the widget: a pointer move needs no window system here.
void MoveTo(QWidget* plot, QPoint at) {
  // No button is reported as held, even when the drag test calls this between its press and its
  // release.
  QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(plot->mapToGlobal(at)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(plot, &event);
}

}  // namespace

// Every test builds its own store, so nothing carries over from one to the next. The clock is
// fixed, and tests that add answers later call Refresh or click a button before they look at the
// view, so the expected times can be exact.
class TrendDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowShowsItsCaptionControlsAndLegend() {
    Fixture f;
    TrendDlg dlg(f.store, f.clock, nullptr);
    // There is no call to show() here: constructing the window has to be enough to make it
    // visible.
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.isModal());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("趋势曲线"));
    const std::pair<const char*, const char*> buttons[] = {
        {"span10min", "10分钟"}, {"span1h", "1小时"},  {"span24h", "24小时"},     {"pause", "暂停"},
        {"live", "回到实时"},    {"exportPng", "导出图片"}, {"exportCsv", "导出数据"}};
    for (const auto& [name, text] : buttons) {
      QCOMPARE(Child<QPushButton>(dlg, name)->text(), QString::fromUtf8(text));
    }
    // The starting state that later tests build on: a ten-minute span, not paused.
    QVERIFY(Child<QPushButton>(dlg, "span10min")->isChecked());
    QVERIFY(!Child<QPushButton>(dlg, "pause")->isChecked());
    const std::pair<const char*, const char*> legend[] = {
        {"legend_indoorTemp", "室内温度(℃)"},     {"legend_outdoorTemp", "室外温度(℃)"},
        {"legend_tempSetpoint", "温度设定点(℃)"}, {"legend_indoorHumidity", "室内湿度(%)"},
        {"legend_humiditySetpoint", "湿度设定点(%)"}};
    for (const auto& [name, text] : legend) {
      QCOMPARE(Child<QCheckBox>(dlg, name)->text(), QString::fromUtf8(text));
      QVERIFY(Child<QCheckBox>(dlg, name)->isChecked());
    }
  }

  void OpensOnWhatCameBeforeWithTheNewestAnswerAtTheRightEdge() {
    Fixture f;
    f.Feed(kT0, kT0 + 20 * kMinute);
    TrendDlg dlg(f.store, f.clock, nullptr);
    // The last set-point answer, half a second after the last measured one, is the newest of all
    // and sets the right edge.
    const int64_t newest = kT0 + 20 * kMinute + 500;
    QCOMPARE(dlg.ViewToMs(), newest);
    QCOMPARE(dlg.ViewFromMs(), newest - 10 * kMinute);
    const auto& indoor = dlg.Plot()->Snapshot().Of(TrendSeries::kIndoorTemp);
    // Ten minutes hold about 600 indoor values, but the snapshot may be thinned to the plot's
    // width, so only a loose lower limit is checked.
    QVERIFY(indoor.size() > 100);
    QCOMPARE(indoor.back().value, int16_t(253));
    // New answers move the view on the next refresh.
    f.Feed(kT0 + 21 * kMinute, kT0 + 22 * kMinute);
    dlg.Refresh();
    QCOMPARE(dlg.ViewToMs(), kT0 + 22 * kMinute + 500);
    QCOMPARE(dlg.Plot()->Snapshot().Of(TrendSeries::kHumiditySetpoint).back().value, int16_t(600));
  }

  void WithNoAnswerTheViewEndsAtTheClock() {
    Fixture f;
    TrendDlg dlg(f.store, f.clock, nullptr);
    QCOMPARE(dlg.ViewToMs(), kT0 + kHour);  // the clock reads 07:00:00 UTC
  }

  void SpanButtonsSetTheWidth_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<qint64>("width");
    QTest::newRow("10 minutes") << "span10min" << qint64(10 * kMinute);
    QTest::newRow("1 hour") << "span1h" << qint64(kHour);
    QTest::newRow("24 hours") << "span24h" << qint64(24 * kHour);
  }
  void SpanButtonsSetTheWidth() {
    QFETCH(QString, button);
    QFETCH(qint64, width);
    Fixture f;
    f.Feed(kT0, kT0 + 2 * kHour);
    TrendDlg dlg(f.store, f.clock, nullptr);
    // The window opens with the ten-minute button checked, and checking it again would signal
    // nothing. Going to 24 hours first makes the ten-minute row a real change; in the 24-hour row
    // this click is what does the work.
    Child<QPushButton>(dlg, "span24h")->click();
    // Checked without a click, as a key or an accessibility press checks it.
    Child<QPushButton>(dlg, button.toLatin1().constData())->setChecked(true);
    QCOMPARE(dlg.ViewToMs() - dlg.ViewFromMs(), width);
    QCOMPARE(dlg.ViewToMs(), kT0 + 2 * kHour + 500);
    // However long the span, the snapshot holds about one point per column.
    QVERIFY(dlg.Plot()->Snapshot().Of(TrendSeries::kIndoorTemp).size() <= size_t(dlg.Plot()->width()));
  }

  void PauseFreezesTheViewWhileTheStoreKeepsCollecting() {
    Fixture f;
    f.Feed(kT0, kT0 + 30 * kMinute);
    TrendDlg dlg(f.store, f.clock, nullptr);
    const int64_t frozenTo = dlg.ViewToMs();
    Child<QPushButton>(dlg, "pause")->click();
    QVERIFY(!dlg.Following());
    f.Feed(kT0 + 31 * kMinute, kT0 + 40 * kMinute);
    dlg.Refresh();
    QCOMPARE(dlg.ViewToMs(), frozenTo);
    // The store has moved on to 40 min + 500 ms while the view still ends at 30 min + 500 ms: the
    // pause holds the view, not the collecting.
    QCOMPARE(f.store.NewestMs(), kT0 + 40 * kMinute + 500);
    // A span chosen while paused keeps the right edge.
    Child<QPushButton>(dlg, "span1h")->click();
    QCOMPARE(dlg.ViewToMs(), frozenTo);
    QCOMPARE(dlg.ViewFromMs(), frozenTo - kHour);
    Child<QPushButton>(dlg, "pause")->click();
    QVERIFY(dlg.Following());
    // Ending the pause catches up at once, without a call to Refresh.
    QCOMPARE(dlg.ViewToMs(), kT0 + 40 * kMinute + 500);
  }

  void WheelZoomsAroundTheCursorAndLiveReturnsInOneClick() {
    Fixture f;
    f.Feed(kT0, kT0 + 30 * kMinute);
    TrendDlg dlg(f.store, f.clock, nullptr);
    const QRectF area = dlg.Plot()->PlotArea();
    const int64_t from = dlg.ViewFromMs(), to = dlg.ViewToMs();
    Wheel(dlg.Plot(), area.center(), 120);
    QVERIFY(!dlg.Following());
    // Zooming by wheel leaves live view, and the pause button has to show it.
    QVERIFY(Child<QPushButton>(dlg, "pause")->isChecked());
    // One notch keeps eight tenths of the span: 600,000 ms becomes 480,000 ms, give or take 1 ms
    // of rounding.
    QVERIFY(qAbs((dlg.ViewToMs() - dlg.ViewFromMs()) - (to - from) * 8 / 10) <= 1);
    const int64_t middle = (from + to) / 2;
    // With the cursor at the centre, the middle time must stay in place. A zoom that held the left
    // edge instead would move the middle by 60 s, far beyond the 2 s allowed.
    QVERIFY(qAbs((dlg.ViewFromMs() + dlg.ViewToMs()) / 2 - middle) < 2000);
    f.Feed(kT0 + 31 * kMinute, kT0 + 32 * kMinute);
    Child<QPushButton>(dlg, "live")->click();
    QVERIFY(dlg.Following());
    QVERIFY(!Child<QPushButton>(dlg, "pause")->isChecked());
    QCOMPARE(dlg.ViewToMs(), kT0 + 32 * kMinute + 500);
    // Going live also restores the ten-minute width, not only the right edge.
    QCOMPARE(dlg.ViewToMs() - dlg.ViewFromMs(), 10 * kMinute);
  }

  void DraggedRectangleZoomsTimeAndValues() {
    Fixture f;
    f.Feed(kT0, kT0 + 30 * kMinute);
    TrendDlg dlg(f.store, f.clock, nullptr);
    const QRectF area = dlg.Plot()->PlotArea();
    const int64_t from = dlg.ViewFromMs(), width = dlg.ViewToMs() - from;
    const TrendPlot::ValueRange before = dlg.Plot()->TemperatureRange();
    // The drag runs from a quarter to three quarters of the plot area both ways, so the new view
    // should be the middle half: 150 s to 450 s of the old 600 s.
    const QPoint a(int(area.left() + area.width() / 4), int(area.top() + area.height() / 4));
    const QPoint b(int(area.left() + area.width() * 3 / 4), int(area.bottom() - area.height() / 4));
    QTest::mousePress(dlg.Plot(), Qt::LeftButton, {}, a);
    MoveTo(dlg.Plot(), b);
    QTest::mouseRelease(dlg.Plot(), Qt::LeftButton, {}, b);
    QVERIFY(!dlg.Following());
    const double msPerPx = double(width) / area.width();
    // The corners are cut to whole pixels, so each edge may be off by up to two pixels' worth of
    // time.
    QVERIFY(qAbs(dlg.ViewFromMs() - (from + width / 4)) <= 2 * msPerPx);
    QVERIFY(qAbs(dlg.ViewToMs() - (from + width * 3 / 4)) <= 2 * msPerPx);
    // The values too: the rectangle's bottom and top on each axis, lower first.
    const TrendPlot::ValueRange temp = dlg.Plot()->TemperatureRange();
    const TrendPlot::ValueRange humidity = dlg.Plot()->HumidityRange();
    QVERIFY(temp.IsSet() && humidity.IsSet());
    // Half the height of an axis at least as tall as the fitted range.
    QVERIFY(temp.hi - temp.lo >= (before.hi - before.lo) / 2 - 0.5);
    // A drag that zoomed only the time would leave this range at its full height and fail here.
    QVERIFY(temp.hi - temp.lo < (before.hi - before.lo) * 0.7);
    Child<QPushButton>(dlg, "live")->click();
    // Going live drops the zoom in values as well: the axis returns to its fitted range.
    QCOMPARE(dlg.Plot()->TemperatureRange().lo, before.lo);
    // Leaves live view again first, so that the click below is tried on a zoomed view.
    Wheel(dlg.Plot(), area.center(), 120);
    // A click without a drag zooms nothing.
    const int64_t zoomedFrom = dlg.ViewFromMs();
    QTest::mouseClick(dlg.Plot(), Qt::LeftButton, {}, a);
    QCOMPARE(dlg.ViewFromMs(), zoomedFrom);
  }

  void LegendEntryHidesItsCurveAndTheCursorShowsTheOthers() {
    Fixture f;
    f.Feed(kT0, kT0 + 30 * kMinute);
    TrendDlg dlg(f.store, f.clock, nullptr);
    auto* readout = Child<QLabel>(dlg, "readout");
    const QRectF area = dlg.Plot()->PlotArea();
    // The pointer over 14:25:00.5 on the console's clock.
    const double share = double(kT0 + 25 * kMinute + 500 - dlg.ViewFromMs()) /
                         double(dlg.ViewToMs() - dlg.ViewFromMs());
    MoveTo(dlg.Plot(), QPoint(qRound(area.left() + share * area.width()), int(area.center().y())));
    const QString shown = readout->text();
    for (const char* part : {"室内温度 25.3℃", "室外温度 -3.5℃", "温度设定点 25.0℃", "室内湿度 55.0%",
                             "湿度设定点 60.0%"}) {
      QVERIFY2(shown.contains(QString::fromUtf8(part)), qPrintable(shown));
    }
    QVERIFY2(shown.startsWith(QStringLiteral("14:25:00  ")), qPrintable(shown));
    Child<QCheckBox>(dlg, "legend_outdoorTemp")->click();
    QVERIFY(!dlg.Plot()->CurveShown(TrendSeries::kOutdoorTemp));
    // Moves to another place, two pixels inside the right edge, so the text checked next is from
    // after the curve was hidden.
    MoveTo(dlg.Plot(), QPoint(int(area.right()) - 2, int(area.center().y())));
    QVERIFY(!readout->text().contains(QStringLiteral("室外温度")));
    QVERIFY(readout->text().contains(QStringLiteral("室内温度")));
  }

  // A pause far shorter than the quiet-line gap: joined, unless the port
  // was opened again in it.
  void APortOpenedAgainStartsANewStretchHoweverShortThePause() {
    zelvan::TrendStore store;
    for (int64_t t = kT0; t <= kT0 + 2 * kMinute; t += 1000) store.OnDecoded(Analog(t, 253, 550, -35));
    const int64_t pauseMs = kT0 + 2 * kMinute + 10000;  // the port closed at 2 min, opened 10 s later
    // Draws the store's curves off screen and counts the red pixels in one column inside the
    // pause. Only indoor temperature can appear: its two companions are hidden and no set-points
    // are fed.
    auto redAtPause = [&](const zelvan::TrendStore& from) {
      TrendPlot plot(nullptr);
      plot.resize(600, 300);
      plot.SetCurveShown(TrendSeries::kIndoorHumidity, false);
      plot.SetCurveShown(TrendSeries::kOutdoorTemp, false);
      plot.SetSnapshot(from.Snapshot(kT0, kT0 + 5 * kMinute, 600));
      QImage image(plot.size(), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      plot.Render(painter, image.rect(), false);
      painter.end();
      const QRectF area = plot.PlotArea();
      // The column lies at 127 s of 300 s, between the last answer at 120 s and the next at 130 s,
      // so red there can only be a joining line.
      const int x = qRound(area.left() + area.width() * double(pauseMs - 3000 - kT0) / double(5 * kMinute));
      int red = 0;
      for (int y = int(area.top()); y < int(area.bottom()); ++y) {
        const QColor c = image.pixelColor(x, y);
        // Red must clearly exceed green while green and blue stay close. That leaves out white,
        // grey and orange; each match adds one.
        red += c.red() - c.green() > 50 && qAbs(c.green() - c.blue()) < 30;
      }
      return red;
    };
    zelvan::TrendStore joined;
    for (int64_t t = kT0; t <= kT0 + 2 * kMinute; t += 1000) joined.OnDecoded(Analog(t, 253, 550, -35));
    // The break at 125 s falls between the answers on either side and is set before the later ones
    // are fed. `joined` gets the same answers without it, so the break is the only difference.
    store.BreakCurves(pauseMs - 5000);
    for (int64_t t = pauseMs; t <= kT0 + 4 * kMinute; t += 1000) {
      store.OnDecoded(Analog(t, 253, 550, -35));
      joined.OnDecoded(Analog(t, 253, 550, -35));
    }
    QVERIFY(redAtPause(joined) > 0);  // the same pause without a reopening: one line
    QCOMPARE(redAtPause(store), 0);
  }

  void ExportsWriteThePictureAndTheShownCurvesOfTheView() {
    Fixture f;
    f.Feed(kT0, kT0 + 30 * kMinute);
    TrendDlg dlg(f.store, f.clock, nullptr);
    Child<QCheckBox>(dlg, "legend_outdoorTemp")->click();
    QTemporaryDir dir;
    QStringList asked;
    // Stands in for the file dialog, which would wait for a user. It notes each caption and
    // suggested name, so `asked` holds the picture's pair first and the data's second.
    dlg.SetFileChooser([&](const QString& caption, const QString& suggested, const QString&) {
      asked << caption << suggested;
      return dir.filePath(suggested);
    });
    Child<QPushButton>(dlg, "exportPng")->click();
    Child<QPushButton>(dlg, "exportCsv")->click();
    // The names carry the fixed clock's time as the console shows it: 07:00:00 UTC is 15:00:00.
    QCOMPARE(asked, (QStringList{"导出图片", "趋势曲线-20240501-150000.png", "导出数据",
                                 "趋势曲线-20240501-150000.csv"}));
    const QImage image(dir.filePath(asked[1]));
    QCOMPARE(image.size(), QSize(dlg.Plot()->width(), dlg.Plot()->height() + 26));
    int red = 0;  // the temperature lines (outdoor, orange, is hidden)
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        red += c.red() - c.green() > 50 && qAbs(c.green() - c.blue()) < 30;
      }
    }
    // A line across the plot gives about one red pixel per column or more, so half the width
    // proves a curve was drawn without depending on its exact shape.
    QVERIFY(red > image.width() / 2);

    QFile csv(dir.filePath(asked[3]));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"),
                                                                      Qt::SkipEmptyParts);
    // The view's ten minutes, an answer of each kind a second; the set-points
    // fall on both ends of the view. Outdoor temperature is hidden.
    QCOMPARE(lines.size(), 1 + 2 * 600 + 2 * 601);
    QVERIFY(lines[0].endsWith(QStringLiteral("console_time,utc_ms,curve,unit,value,min,max,answers")));
    // Rows go by time across the curves, so both set-points of 14:20:00.5 precede the first indoor
    // value, found at index 3. Each row covers one answer, so value, min and max agree.
    QCOMPARE(lines[1], QStringLiteral("2024-05-01 14:20:00.500,1714544400500,temp_setpoint_c,℃,25.0,25.0,25.0,1"));
    QCOMPARE(lines[3], QStringLiteral("2024-05-01 14:20:01.000,1714544401000,indoor_temp_c,℃,25.3,25.3,25.3,1"));
    QVERIFY(!lines.join('\n').contains(QStringLiteral("outdoor_temp_c")));

    // Cancelled: nothing asked is written.
    dlg.SetFileChooser([](const QString&, const QString&, const QString&) { return QString(); });
    Child<QPushButton>(dlg, "exportCsv")->click();
    // Still just the picture and the first CSV: an empty name from the chooser means cancelled.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // Called directly, past the chooser: a file in a folder that does not exist cannot be opened,
    // and that must come back as a failure.
    QCOMPARE(dlg.ExportCsv(dir.filePath("missing/x.csv")), TrendDlg::ExportResult::kFailed);
  }

  void RefreshesWhileAWorkerFeedsTheStore() {
    Fixture f;
    TrendDlg dlg(f.store, f.clock, nullptr);
    std::atomic<bool> done{false};
    std::thread worker([&] {
      // Answers 20 ms apart, 20,000 of them, reach to kT0 + 399,980 ms. The value cycles through 0
      // to 299 so the curve keeps changing while it is drawn.
      for (int i = 0; i < 20000; ++i) f.store.OnDecoded(Analog(kT0 + i * 20, int16_t(i % 300), 500, 0));
      done = true;
    });
    // The window is touched only by this thread; the worker shares just the store and the atomic
    // flag.
    while (!done) {
      dlg.Refresh();
      QCoreApplication::processEvents();
    }
    worker.join();
    // Needed after the join: the last answers may have arrived after the loop's final redraw.
    dlg.Refresh();
    QCOMPARE(dlg.ViewToMs(), kT0 + 19999 * 20);
  }

  void TimeAxisReadsTheConsoleClock() {
    // A step of a minute or more shows hours and minutes, a one-second step adds seconds, and 27.5
    // s is cut to 27, not rounded up. Two rows cross midnight: 16:00 UTC reads 00:00, and 23:59
    // UTC reads 07:59.
    const struct { int64_t utcMs; int64_t step; const char* text; } labels[] = {
        {kT0, 60000, "14:00"}, {kT0 + 27500, 1000, "14:00:27"}, {kT0 + 10 * kHour, 60000, "00:00"},
        {kT0 + 17 * kHour + 59 * kMinute, 3600000, "07:59"}};
    for (const auto& c : labels) QCOMPARE(zelvan::TrendAxis::TimeLabel(c.utcMs, c.step), QString(c.text));
    // Three-hour ticks fall on whole hours of the UTC+8 clock.
    const auto ticks = zelvan::TrendAxis::TimeTicks(kT0 - kMinute, kT0 + 7 * kHour, 3 * kHour);
    QCOMPARE(ticks, (std::vector<int64_t>{kT0 + kHour, kT0 + 4 * kHour, kT0 + 7 * kHour}));  // 15, 18, 21
  }
};

// Supplies main() with a QApplication, which widgets need before they are built. The .moc include
// below is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TrendDlgTest)
#include "TrendDlgTest.moc"
