// The console window under test: reaches its controls by id, answers the
// save dialog with a preset path, and closes every modal window that opens
// (message boxes, the About box, the sub-windows), noting what it showed.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "ui/console/ZelvanDlg.h"

namespace zelvan::test {
class SteppedLineClock;
}

namespace harness {

// The console's control of `id` (its object name), or nullptr: a control of
// the console itself, never one of a sub-window over it.
QWidget* ControlOf(const QWidget& console, int id);

class ConsoleHarness final : public ZelvanDlg {
  Q_OBJECT

 public:
  struct SeenWindow {
    QString className;
    QString title;
    QString text;         // message text, or every label's text joined by "|"
    QString informative;  // a message box's informative text
    QStringList buttons;  // a message box's button texts
    bool informativeWhole = true;  // every line of the informative text fits on one line
    int width = 0;
  };

  // `lineClock`: the console's transactions' clock, when the test steps it.
  explicit ConsoleHarness(zelvan::LineClock* lineClock = nullptr);
  ~ConsoleHarness() override;
  using ZelvanDlg::ShowMessage;

  // The control of `id`, as the console built it.
  QWidget* Control(int id) const;
  template <class Widget>
  Widget* Get(int id) const {
    return qobject_cast<Widget*>(Control(id));
  }
  QPushButton* Button(int id) const { return Get<QPushButton>(id); }
  QString EditText(int id) const;  // a line edit, a log or a combo box
  // Clicks an enabled button (returns false when it is disabled) and lets
  // what it started on the line end, its outcome shown.
  bool Click(int id);
  // Waits until no press is under way or held.
  void Settle();
  // Stops polling and waits for the transaction under way; its lines shown.
  void StopPollingAndSettle();

  // Processes events until `done` holds or `timeoutMs` passes.
  static bool WaitFor(const std::function<bool()>& done, int timeoutMs);
  // Until the line worker has run every job posted to it, each fixed wait
  // of `clock` (held) stepped over as it comes: false when that does not
  // end within a few steps (something keeps waiting for its time).
  bool StepUntilIdle(zelvan::test::SteppedLineClock& clock);
  // Opens the port on `path` through the port button.
  bool OpenPortOn(const QString& path);

  // The statistics group's counts as shown; -1 where an edit holds no number.
  struct Counts {
    long sent = -1;
    long answered = -1;
    long failures = -1;
  };
  Counts ShownCounts() const;

  void SetSavePath(const QString& path) { savePath_ = path; }
  void SetRecordFolder(const QString& path) { recordFolder_ = path; }
  // While held, modal windows stay open until the test closes them.
  void HoldModalWindows(bool hold) { holding_ = hold; }
  const std::vector<SeenWindow>& SeenWindows() const { return seen_; }
  // The button that answers a question (a box with no OK button).
  void AnswerQuestionsWith(QMessageBox::StandardButton answer) { answer_ = answer; }

 protected:
  QString AskSavePath(int logId) override;
  QString AskRecordFolder() override { return recordFolder_; }

 private:
  void CloseModalWindows();
  static SeenWindow Describe(const QDialog& dialog);

  std::map<int, QWidget*> controls_;  // by id
  QTimer watcher_;
  QMessageBox::StandardButton answer_ = QMessageBox::No;
  QString savePath_;
  QString recordFolder_;
  std::vector<SeenWindow> seen_;
  bool closing_ = false;
  bool holding_ = false;
};

}  // namespace harness
