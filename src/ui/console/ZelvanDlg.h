// The console: the program's one main window. It owns the connection to the
// device (ConsoleCore), wires the controls (ConsoleLayout) to their panels
// (the port, polling, recording) and opens the five sub-windows; a close
// asked for while it is busy waits (PendingClose). Every control carries its
// control id as object name.
#pragma once

#include <memory>

#include <QDialog>
#include <QPointer>
#include <QString>

#include "ui/windows/AlarmCheckDlg.h"
#include "ui/console/ConsoleLayout.h"
#include "ui/console/ConsoleViewAdapter.h"
#include "ui/console/RememberedState.h"
#include "ui/windows/DataMonitDlg.h"
#include "ui/windows/PlanDlg.h"
#include "ui/common/SubWindowPlacer.h"
#include "util/UtcClock.h"

class QAction;
class PendingClose;
class PollPanel;
class PortPanel;
class RecordingPanel;

namespace zelvan {
class ConsoleCore;
class ConsoleIntents;
class LineClock;
class Publishing;
class PressQueue;
}

class ConsoleInsights;

class ZelvanDlg : public QDialog {
  Q_OBJECT

 public:
  // The control ids, as ZelvanDlg::kPortButton.
  using enum ConsoleLayout::ControlId;

  // `lineClock`: the transactions' clock and waits, the steady clock's by
  // default (tests hold and step one).
  explicit ZelvanDlg(QWidget* parent = nullptr, zelvan::LineClock* lineClock = nullptr);
  ~ZelvanDlg() override;

  zelvan::ConsoleCore& Console();
  // Presets the port box (the demo's --port).
  void SetPortName(const QString& name);
  QString PortName() const;
  // Publishes the console's records through `publisher`, one more of the
  // core's standard subscribers, until the console closes, the broker's
  // state shown beside the recording's; `where` names the broker and the
  // topics.
  void Publish(std::unique_ptr<zelvan::Publishing> publisher, const QString& where);
  // What an earlier run left, and what this one leaves for the next.
  void Restore(const RememberedState& state);
  RememberedState Remembered() const;
  // The port box lists the adapters found under `devDir` (/dev by default).
  void SetDeviceFolder(const QString& devDir);
  // Writes a log's text to `path` as UTF-8; false (and a message box) when
  // the file cannot be written.
  bool SaveLogTo(int logId, const QString& path);
  QAction* AboutAction() const { return layout_->aboutAction; }
  DataMonitDlg* DataWindow() const { return dataWindow_; }
  AlarmCheckDlg* AlarmWindow() const { return alarmWindow_; }
  PlanDlg* PlanWindow() const { return planWindow_; }
  ConsoleInsights& Insights() const { return *insights_; }
  zelvan::PressQueue& Presses() const { return *presses_; }
  // True while a transaction or a modal window started here is under way;
  // a close asked for meanwhile waits for its end.
  bool Busy() const;
  // Draws at once what the line worker has reported so far.
  void ServeLine();

 public slots:
  void ShowAbout();

 protected:
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The file a log is saved into; empty when the operator cancels.
  virtual QString AskSavePath(int logId);
  // The folder a recording goes under; empty when the operator cancels.
  virtual QString AskRecordFolder();
  // A message box with an OK button only, captioned with the console's title.
  void ShowMessage(const QString& text, const QString& details = {});
  // Runs a window over the console; the console has the keys again after.
  void ExecOver(QDialog& window);

 private:
  void CreateCore(zelvan::LineClock* lineClock);
  void CreatePanels();
  void ConnectButtons();
  void TearDown();

  // Polling, recording or a plan under way.
  bool Running() const;
  // Whether a key that closes the console may: asked while it is Running().
  bool MayEndByKey();

  void OnStatusQuery();
  void OnAlarmQuery();
  // Opens the test-plan window, or brings the open one to the front.
  void OnPlanButton();
  template <class Window>
  void RunModal();
  void OnSaveLog(int logId);
  int SelectedCommand() const;

  std::unique_ptr<ConsoleLayout> layout_;
  zelvan::PressQueue* presses_ = nullptr;  // child of this window
  zelvan::SystemUtcClock clock_;
  std::unique_ptr<zelvan::ConsoleViewAdapter> view_;
  std::unique_ptr<zelvan::ConsoleIntents> core_;
  std::unique_ptr<PendingClose> pendingClose_;
  std::unique_ptr<PollPanel> poll_;
  std::unique_ptr<PortPanel> port_;
  std::unique_ptr<RecordingPanel> recording_;
  QPointer<DataMonitDlg> dataWindow_;
  QPointer<AlarmCheckDlg> alarmWindow_;
  std::unique_ptr<zelvan::plan::PlanSession> planSession_;  // runs on core_'s line worker
  QPointer<PlanDlg> planWindow_;
  ConsoleInsights* insights_ = nullptr;  // child of this window
  SubWindowPlacer placer_{*this};
  RememberedState restored_;
};
