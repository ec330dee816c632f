// zelvan-trend-bench: a day of answers at the fastest poll rate into the
// trend store, what that holds in memory, and how long the trend window
// takes to redraw its 10-minute, 1-hour and 24-hour views.
// Usage: zelvan-trend-bench [REDRAWS] (default 50 per view)
//        zelvan-trend-bench --window SPAN SECONDS: the trend window over the
//        same day instead, SPAN one of span10min, span1h, span24h, the
//        pointer over the plot, for SECONDS (to look at it or take a picture).
#include <malloc.h>
#include <time.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "insight/trend/TrendStore.h"
#include "ui/trend/TrendDlg.h"
#include "ui/common/TemplateFont.h"
#include "util/UtcClock.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kT0 = 1714543200000;  // 2024-05-01 06:00:00 UTC
constexpr int64_t kPollMs = 20;         // an answer every 20 ms: the fastest the line gives
constexpr int64_t kHourMs = 3600 * 1000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of this thread: the machine may be shared, the wall clock then
// counts other programs' turns too.
double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// Slow drift, a daily swing and some noise, as a unit under test gives.
zelvan::DecodedAnswer Answer(int64_t t, uint8_t command, uint32_t& noise) {
  noise = noise * 1664525u + 1013904223u;
  const double hours = static_cast<double>(t - kT0) / kHourMs;
  const int jitter = static_cast<int>(noise >> 29) - 4;
  zelvan::DecodedAnswer a;
  a.utcMs = t;
  a.command = command;
  a.data.indoorTemp = static_cast<int16_t>(250 + 20 * std::sin(hours / 3) + jitter);
  a.data.indoorHumidity = static_cast<int16_t>(550 + 80 * std::sin(hours / 5) + jitter);
  a.data.outdoorTemp = static_cast<int16_t>(150 + 90 * std::sin(hours * 0.26) + jitter);
  a.data.tempSetpoint = static_cast<int16_t>(hours < 12 ? 250 : 240);
  a.data.humiditySetpoint = static_cast<int16_t>(hours < 8 ? 600 : 550);
  return a;
}

int64_t FillDay(zelvan::TrendStore& store) {
  // Worse than any real poll: an analog and a parameter answer every 20 ms,
  // so all five curves take an answer every 20 ms, for a day and a bit.
  const int64_t end = kT0 + 24 * kHourMs + 20 * 60 * 1000;
  uint32_t noise = 1;
  const size_t heapBefore = HeapInUse();
  const auto start = Clock::now();
  int64_t answers = 0;
  for (int64_t t = kT0; t < end; t += kPollMs) {
    store.OnDecoded(Answer(t, 0x42, noise));
    store.OnDecoded(Answer(t + kPollMs / 2, 0x47, noise));
    answers += 2;
  }
  const double fillMs = Ms(Clock::now() - start);
  const size_t heapHeld = HeapInUse() - heapBefore;
  const zelvan::TrendStore::Held held = store.Holding();
  std::printf("fill: %lld answers (24 h 20 min, both kinds every %lld ms)\n",
              static_cast<long long>(answers), static_cast<long long>(kPollMs));
  std::printf("  %.0f ms, %.0f ns per answer (on the line worker's thread)\n", fillMs,
              fillMs * 1e6 / static_cast<double>(answers));
  std::printf("  held: %zu answers at full resolution, %zu one- and ten-second buckets\n", held.rawPoints,
              held.buckets);
  std::printf("  memory: %.2f MB counted by the store, %.2f MB more heap in use (target <= 20 MB)\n",
              held.bytes / 1048576.0, heapHeld / 1048576.0);
  return *store.NewestMs();
}

void RedrawView(const zelvan::TrendStore& store, int64_t newest, int64_t spanMs, const char* name,
                int redraws) {
  TrendPlot plot(nullptr);
  plot.resize(1200, 600);
  QImage frame(plot.size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> snap, draw, total, cpu;
  size_t points = 0;
  for (int i = 0; i < redraws; ++i) {
    const double c0 = CpuMs();
    const auto t0 = Clock::now();
    // As the window refreshes: a snapshot merged to one point per column, then paint.
    zelvan::TrendSnapshot s = store.Snapshot(newest - spanMs, newest, static_cast<size_t>(plot.PlotArea().width()));
    const auto t1 = Clock::now();
    plot.SetSnapshot(std::move(s));
    {
      QPainter p(&frame);
      plot.Render(p, frame.rect(), false);
    }
    const auto t2 = Clock::now();
    snap.push_back(Ms(t1 - t0));
    draw.push_back(Ms(t2 - t1));
    total.push_back(Ms(t2 - t0));
    cpu.push_back(CpuMs() - c0);
  }
  for (const auto& curve : plot.Snapshot().series) points += curve.size();
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("redraw %-8s (1200x600, %zu points drawn, %d redraws)\n", name, points, redraws);
  std::printf("  median: snapshot %.2f ms + paint %.2f ms = %.2f ms wall, %.2f ms cpu; max %.2f ms wall%s\n",
              median(snap), median(draw), median(total), median(cpu),
              *std::max_element(total.begin(), total.end()),
              spanMs == 24 * kHourMs ? "   (target < 16 ms)" : "");
}

int ShowWindow(zelvan::TrendStore& store, const char* span, int seconds) {
  QApplication::setFont(zelvan::TemplateFont::Song(10));
  zelvan::SystemUtcClock clock;
  // Closed, and so deleted, when the application quits.
  QPointer<TrendDlg> dlg = new TrendDlg(store, clock, nullptr);
  if (auto* button = dlg->findChild<QPushButton*>(QString::fromLatin1(span))) button->click();
  QTimer::singleShot(300, dlg, [dlg] {
    TrendPlot* plot = dlg->Plot();
    const QRectF area = plot->PlotArea();
    const QPointF at(area.left() + area.width() * 0.72, area.center().y());
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
  });
  QTimer::singleShot(seconds * 1000, qApp, &QApplication::quit);
  const int rc = QApplication::exec();
  delete dlg.data();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  const bool window = argc > 3 && std::string(argv[1]) == "--window";
  if (!window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zelvan::TrendStore store;
  const int64_t newest = FillDay(store);
  if (window) return ShowWindow(store, argv[2], std::max(1, std::atoi(argv[3])));
  const int redraws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  RedrawView(store, newest, 10 * 60 * 1000, "10 min", redraws);
  RedrawView(store, newest, kHourMs, "1 hour", redraws);
  RedrawView(store, newest, 24 * kHourMs, "24 hours", redraws);
  return 0;
}
