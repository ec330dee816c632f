/*
 * Drives the real console window from a test: finds controls by numeric id, clicks them, and waits
 * in the event loop until the console is idle. A timer started in the constructor looks for modal
 * windows, records each in seen_ and then answers or closes it, so a click that opens one can
 * return without a user. StepUntilIdle instead moves a held clock forward until the work posted so
 * far has run.
 */
#include "support/ConsoleHarness.h"

#include <atomic>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "ui/console/AboutDlg.h"
#include "console/ConsoleCore.h"
#include "ui/common/PressQueue.h"
#include "ui/common/TemplateFont.h"
#include "support/SteppedLineClock.h"

namespace harness {

QWidget* ControlOf(const QWidget& console, int id) {
  // The search also goes down into child windows, where the same id may occur again, so the window
  // check keeps only the console's own controls.
  for (QWidget* widget : console.findChildren<QWidget*>(QString::number(id))) {
    if (widget->window() == &console) return widget;
  }
  return nullptr;
}

ConsoleHarness::ConsoleHarness(zelvan::LineClock* lineClock) : ZelvanDlg(nullptr, lineClock) {
  // Every control of the console carries its id as object name.
  for (QWidget* widget : findChildren<QWidget*>()) {
    bool isId = false;
    const int id = widget->objectName().toInt(&isId);
    // The map is filled once, here: a control created later is not found, and for a repeated id
    // the first one stays.
    if (isId && widget->window() == this) controls_.emplace(id, widget);
  }
  // The program's own font, so sizes and screenshots match it.
  QApplication::setFont(zelvan::TemplateFont::Song(10));
  // A modal window's own event loop still delivers this timer, which is how the window gets closed
  // while the call that opened it is blocked.
  connect(&watcher_, &QTimer::timeout, this, &ConsoleHarness::CloseModalWindows);
  watcher_.start(20);
}

ConsoleHarness::~ConsoleHarness() { watcher_.stop(); }

QWidget* ConsoleHarness::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

QString ConsoleHarness::EditText(int id) const {
  QWidget* widget = Control(id);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
  if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) return log->toPlainText();
  if (auto* box = qobject_cast<QComboBox*>(widget)) return box->currentText();
  return {};
}

bool ConsoleHarness::Click(int id) {
  QPushButton* button = Button(id);
  // click() does nothing on a disabled button, so false tells the test that the press never
  // happened.
  if (button == nullptr || !button->isEnabled()) return false;
  button->click();
  Settle();
  return true;
}

void ConsoleHarness::StopPollingAndSettle() {
  Console().StopPolling();
  Console().Drain();
  ServeLine();
  Settle();
}

void ConsoleHarness::Settle() {
  // The result of the wait is dropped: after 60 s this returns even if the console is still busy.
  WaitFor([this] { return !Busy() && Presses().Held() == 0; }, 60000);
}

bool ConsoleHarness::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return QTest::qWaitFor(done, timeoutMs);
}

bool ConsoleHarness::OpenPortOn(const QString& path) {
  SetPortName(path);
  Click(kPortButton);
  // Success is read from the button's caption, compared in the translation in use, so it holds in
  // other languages too.
  return Button(kPortButton)->text() == QCoreApplication::translate("ZelvanDlg", "关闭串口");
}

QString ConsoleHarness::AskSavePath(int /*logId*/) { return savePath_; }

// Runs inside the nested event loop of whatever modal window is up. A
// message box or the About box is confirmed with its button; any other
// window is closed as with its close box, so nothing is sent from it.
void ConsoleHarness::CloseModalWindows() {
  if (closing_ || holding_) return;  // a window's handler may run an event loop of its own
  closing_ = true;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog == nullptr || dialog == this || !dialog->isVisible() || !dialog->isModal()) continue;
    // Noted before the answer, since the click or reject below ends the window.
    seen_.push_back(Describe(*dialog));
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      // Used only when the box has no OK button: a Yes/No question gets No unless the test chose
      // another answer. With neither button present the escape button is pressed.
      QAbstractButton* answer = box->button(answer_);
      (ok != nullptr ? ok : answer != nullptr ? answer : box->escapeButton())->click();
    } else if (auto* about = qobject_cast<AboutDlg*>(dialog)) {
      about->findChild<QPushButton*>(QStringLiteral("1"))->click();
    } else {
      dialog->reject();
    }
  }
  closing_ = false;
}

ConsoleHarness::SeenWindow ConsoleHarness::Describe(const QDialog& dialog) {
  SeenWindow seen{QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle(), {},
                  {}, {}};
  seen.width = dialog.width();
  if (auto* box = qobject_cast<const QMessageBox*>(&dialog)) {
    seen.text = box->text();
    seen.informative = box->informativeText();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    for (QLabel* label : box->findChildren<QLabel*>()) {
      // The box offers no access to the label of its informative text, so it is found by its
      // content.
      if (seen.informative.isEmpty() || label->text() != seen.informative) continue;
      for (const QString& line : seen.informative.split(QLatin1Char('\n'))) {
        // Measured for each line between newlines: one wider than the label's inner width would
        // wrap or be cut.
        if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width()) seen.informativeWhole = false;
      }
    }
    return seen;
  }
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    // Labels without text, such as those showing a picture, would only leave empty parts between
    // the bars.
    if (!label->text().isEmpty()) labels << label->text();
  }
  seen.text = labels.join(QLatin1Char('|'));
  return seen;
}

bool ConsoleHarness::StepUntilIdle(zelvan::test::SteppedLineClock& clock) {
  constexpr int kSteps = 16;  // a poll step's attempts wait on the clock too
  for (int step = 0; step < kSteps; ++step) {
    // The job may still run after a timeout here has returned, so it shares ownership of the flag
    // and does not refer to a local.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    if (!Console().Post([ran] { ran->store(true); })) return false;
    // Ends on whichever comes first: the marker job has run, so the jobs ahead of it are done, or
    // the worker is held on the clock and needs a step. After a step the next round posts a new
    // marker.
    if (!WaitFor([&] { return ran->load() || clock.Holding() > 0; }, 20000)) return false;
    if (ran->load()) return true;
    clock.Step();
  }
  return false;
}

ConsoleHarness::Counts ConsoleHarness::ShownCounts() const {
  auto number = [&](int id) {
    // Empty or non-numeric text fails to convert and shows as -1, which keeps it apart from a real
    // count of 0.
    bool ok = false;
    const long value = EditText(id).toLong(&ok);
    return ok ? value : -1L;
  };
  return {number(kSentCount), number(kAnsweredCount), number(kFailureCount)};
}

}  // namespace harness
