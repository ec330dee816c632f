/*
 * Opens the statistics and trend windows on demand over data the core owns, and passes recording
 * requests to the core's recorder. The recorder's state is asked for on each call, not mirrored
 * here. The recorder and clock are held by reference, so both must outlive this object.
 */
#include "ui/console/ConsoleInsights.h"

#include <QWidget>

#include "console/StandardSubscribers.h"
#include "ui/common/ShowOrCreate.h"
#include "ui/windows/StatsDetailDlg.h"
#include "ui/trend/TrendDlg.h"
#include "util/UtcClock.h"

ConsoleInsights::ConsoleInsights(zelvan::StandardSubscribers& insights, const zelvan::UtcClock& clock,
                                 QWidget* console, SubWindowPlacer* placer)
    : QObject(console),
      insights_(insights),
      recorder_(insights_.Recording()),
      clock_(clock),
      console_(console),
      placer_(placer) {
  // Told on the recorder's own thread; the window hears of it on its own.
  recorder_.SetFailureCallback([this](const zelvan::RecorderStatus& status) {
    // Copied out of `status` now, because the queued call runs later, when that reference may no
    // longer be valid.
    const QString reason = QString::fromStdString(status.message);
    QMetaObject::invokeMethod(this, [this, reason] { emit RecordingFailed(reason); },
                              Qt::QueuedConnection);
  });
}

ConsoleInsights::~ConsoleInsights() {
  // The callback goes first, because it captures `this` and stopping comes after it. The windows
  // go last; a QPointer whose window is already destroyed is null, and deleting null does nothing.
  recorder_.SetFailureCallback(nullptr);
  recorder_.Stop();
  delete statsWindow_.data();
  delete trendWindow_.data();
}

StatsDetailDlg* ConsoleInsights::StatsWindow() const { return statsWindow_; }
TrendDlg* ConsoleInsights::TrendWindow() const { return trendWindow_; }

void ConsoleInsights::ShowStatsWindow() {
  ShowOrCreate(statsWindow_, [this] { return new StatsDetailDlg(insights_.Stats(), console_, placer_); });
}

void ConsoleInsights::ShowTrendWindow() {
  ShowOrCreate(trendWindow_, [this] { return new TrendDlg(insights_.Trends(), clock_, console_, placer_); });
}

QString ConsoleInsights::StartRecording(const QString& parentDir) {
  switch (recorder_.Start(parentDir.toStdString())) {
    case zelvan::RecordStart::kStarted: return {};
    case zelvan::RecordStart::kAlreadyRecording: return tr("已经在记录。");
    case zelvan::RecordStart::kCannotCreateFolder:
    // Both failures leave the switch for the recorder's own message, read below from its status.
    case zelvan::RecordStart::kCannotCreateFiles: break;
  }
  return QString::fromStdString(recorder_.Status().message);
}

void ConsoleInsights::StopRecording() { recorder_.Stop(); }

bool ConsoleInsights::Recording() const {
  return recorder_.Status().state == zelvan::RecorderState::kRecording;
}

QString ConsoleInsights::RecordingFolder() const {
  return QString::fromStdString(recorder_.Status().folder);
}
