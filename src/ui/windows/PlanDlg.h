// The test-plan window (测试计划): a plan file is chosen and run on the
// console's open port, a row per step of every unit turning green or red as
// the step ends, a prompt answered here, the run stopped, and the report
// saved as JUnit XML, JSON or text. It only shows what the console's plan
// session did, from a snapshot on its own tick. Modeless; it deletes itself
// when closed, and a run under way is then stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QDialog>
#include <QString>

#include "plan/PlanSession.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class SubWindowPlacer;

class PlanDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 100;
  // The table's columns.
  enum Column { kUnit, kStep, kResult, kMeasured, kTime, kColumnCount };

  // `session` outlives the window; `openPort` names the console's open
  // port, empty when none is open.
  PlanDlg(zelvan::plan::PlanSession& session, std::function<QString()> openPort, QWidget* parent,
          SubWindowPlacer* placer = nullptr);
  ~PlanDlg() override;

  // Shows the session's latest state when it changed. User-interface thread.
  void Refresh();
  // Reads the plan named in the file box and starts it; false (with the
  // reason shown) when the plan cannot be read or no port is open.
  bool StartPlan();
  // Writes the last run's report to `path`: JSON for .json, the table for
  // .txt, JUnit XML otherwise. False (the reason shown) when it could not.
  bool SaveReportTo(const QString& path);

  QLineEdit* PlanPath() const { return planPath_; }
  QTableWidget* Table() const { return table_; }
  QLabel* Status() const { return status_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* StopButton() const { return stop_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* ContinueButton() const { return continue_; }
  QLabel* PromptText() const { return prompt_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The plan file to open; empty when the operator cancels.
  virtual QString AskPlanPath();
  // The file the report goes into; empty when the operator cancels.
  virtual QString AskReportPath();

 private:
  struct Row {
    QString unit, step;
    bool restore = false;
    bool done = false;
    bool failed = false;
  };

  void BuildControls();
  QTableWidget* BuildTable();
  void Browse();
  void SaveReport();
  // One row per step of every unit, before anything ran.
  void ShowPending(const zelvan::plan::Plan& plan, const QString& port);
  void ShowStep(const zelvan::plan::StepOutcome& step);
  void PaintRow(int row, const QColor& color);
  void ShowState(const zelvan::plan::PlanProgress& progress);
  void SetStatus(const QString& text, bool problem);

  zelvan::plan::PlanSession& session_;
  std::function<QString()> openPort_;
  QLineEdit* planPath_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* save_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* prompt_ = nullptr;
  QPushButton* continue_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* timer_ = nullptr;
  std::vector<Row> rows_;
  size_t shownSteps_ = 0;  // of the session's steps, those in the table
  uint64_t shownVersion_ = UINT64_MAX;  // none yet: the first refresh shows all
};
