// The windows and the recording of what the console learns beyond its four
// totals: the statistics per command, the trends of the unit's values, the
// history of its alarms, and the recording to files. The core keeps them
// (console/StandardSubscribers), from the moment it exists, whether or
// not their windows are open; this opens the windows and starts and stops
// the recording in the window's words.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "console/StandardSubscribers.h"

class StatsDetailDlg;
class SubWindowPlacer;
class TrendDlg;
class QWidget;

namespace zelvan {
class StandardSubscribers;
class UtcClock;
}  // namespace zelvan

class ConsoleInsights final : public QObject {
  Q_OBJECT

 public:
  ConsoleInsights(zelvan::StandardSubscribers& insights, const zelvan::UtcClock& clock, QWidget* console,
                  SubWindowPlacer* placer);
  ~ConsoleInsights() override;  // stops a recording, closes the windows

  // Opens the window, or brings the open one to the front.
  void ShowStatsWindow();
  void ShowTrendWindow();
  StatsDetailDlg* StatsWindow() const;
  TrendDlg* TrendWindow() const;

  const zelvan::AlarmHistory& Alarms() const { return insights_.Alarms(); }
  const zelvan::CommandStats& Stats() const { return insights_.Stats(); }
  zelvan::TrendStore& Trends() { return insights_.Trends(); }

  // Starts a recording in a new folder under `parentDir`; the reason when
  // it cannot (empty when it started).
  QString StartRecording(const QString& parentDir);
  void StopRecording();
  bool Recording() const;
  QString RecordingFolder() const;

 signals:
  // A write error stopped the recording; `reason` says why.
  void RecordingFailed(const QString& reason);

 private:
  zelvan::StandardSubscribers& insights_;
  zelvan::Recorder& recorder_;
  const zelvan::UtcClock& clock_;
  QWidget* console_;
  SubWindowPlacer* placer_;
  QPointer<StatsDetailDlg> statsWindow_;
  QPointer<TrendDlg> trendWindow_;
};
