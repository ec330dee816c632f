#include "ui/console/ConsoleInsights.h"

#include <QWidget>

#include "console/ConsoleCore.h"
#include "ui/windows/StatsDetailDlg.h"
#include "ui/trend/TrendDlg.h"
#include "util/UtcClock.h"

namespace {

void Raise(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

ConsoleInsights::ConsoleInsights(zelvan::ConsoleCore& core, const zelvan::UtcClock& clock,
                                 QWidget* console, SubWindowPlacer* placer)
    : QObject(console),
      core_(core),
      clock_(clock),
      console_(console),
      placer_(placer),
      recorder_([&clock] { return clock.NowMs(); }) {
  for (zelvan::AttemptSubscriber* s : std::initializer_list<zelvan::AttemptSubscriber*>{
           &stats_, &trends_, &alarms_, &recorder_}) {
    core_.Subscribe(*s);
  }
  // Told on the recorder's own thread; the window hears of it on its own.
  recorder_.SetFailureCallback([this](const zelvan::RecorderStatus& status) {
    const QString reason = QString::fromStdString(status.message);
    QMetaObject::invokeMethod(this, [this, reason] { emit RecordingFailed(reason); },
                              Qt::QueuedConnection);
  });
}

ConsoleInsights::~ConsoleInsights() {
  for (zelvan::AttemptSubscriber* s : std::initializer_list<zelvan::AttemptSubscriber*>{
           &stats_, &trends_, &alarms_, &recorder_}) {
    core_.Unsubscribe(*s);
  }
  recorder_.SetFailureCallback(nullptr);
  recorder_.Stop();
  delete statsWindow_.data();
  delete trendWindow_.data();
}

StatsDetailDlg* ConsoleInsights::StatsWindow() const { return statsWindow_; }
TrendDlg* ConsoleInsights::TrendWindow() const { return trendWindow_; }

void ConsoleInsights::PortOpened() {
  alarms_.Reset();
  trends_.BreakCurves(clock_.NowMs());
}

void ConsoleInsights::ShowStatsWindow() {
  if (statsWindow_) {
    Raise(statsWindow_);
    return;
  }
  statsWindow_ = new StatsDetailDlg(stats_, console_, placer_);
}

void ConsoleInsights::ShowTrendWindow() {
  if (trendWindow_) {
    Raise(trendWindow_);
    return;
  }
  trendWindow_ = new TrendDlg(trends_, clock_, console_, placer_);
}

QString ConsoleInsights::StartRecording(const QString& parentDir) {
  switch (recorder_.Start(parentDir.toStdString())) {
    case zelvan::RecordStart::kStarted: return {};
    case zelvan::RecordStart::kAlreadyRecording: return tr("已经在记录。");
    case zelvan::RecordStart::kCannotCreateFolder:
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
