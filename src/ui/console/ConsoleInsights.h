// What the console learns beyond its four totals, for the whole run: the
// statistics per command, the trends of the unit's values, the history of
// its alarms, and the recording to files. Each listens to every attempt
// from the moment the console exists, whether or not its window is open.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "insight/alarms/AlarmHistory.h"
#include "insight/stats/CommandStats.h"
#include "insight/record/Recorder.h"
#include "insight/trend/TrendStore.h"

class StatsDetailDlg;
class SubWindowPlacer;
class TrendDlg;
class QWidget;

namespace zelvan {
class ConsoleCore;
class UtcClock;
}  // namespace zelvan

class ConsoleInsights final : public QObject {
  Q_OBJECT

 public:
  ConsoleInsights(zelvan::ConsoleCore& core, const zelvan::UtcClock& clock, QWidget* console,
                  SubWindowPlacer* placer);
  ~ConsoleInsights() override;  // stops a recording, leaves the core

  // Opens the window, or brings the open one to the front.
  void ShowStatsWindow();
  void ShowTrendWindow();
  StatsDetailDlg* StatsWindow() const;
  TrendDlg* TrendWindow() const;

  // The port opened: the next unit-state answer lists the alarms active
  // then, and the trend curves start a new stretch.
  void PortOpened();
  void ClearStats() { stats_.Clear(); }
  const zelvan::AlarmHistory& Alarms() const { return alarms_; }
  const zelvan::CommandStats& Stats() const { return stats_; }
  zelvan::TrendStore& Trends() { return trends_; }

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
  zelvan::ConsoleCore& core_;
  const zelvan::UtcClock& clock_;
  QWidget* console_;
  SubWindowPlacer* placer_;
  zelvan::CommandStats stats_;
  zelvan::TrendStore trends_;
  zelvan::AlarmHistory alarms_;
  zelvan::Recorder recorder_;
  QPointer<StatsDetailDlg> statsWindow_;
  QPointer<TrendDlg> trendWindow_;
};
