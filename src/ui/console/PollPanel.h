// The automatic test's line buttons: polling started and stopped, and the
// parameters and version read at once. Polling shows as on from its start
// until it is paused here or ended by the port's loss.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QString>

class ConsoleLayout;

namespace zelvan {
class ConsoleIntents;
class PressQueue;
}

class PollPanel {
  Q_DECLARE_TR_FUNCTIONS(ZelvanDlg)

 public:
  // A message box over the console: its text and details.
  using Message = std::function<void(const QString& text, const QString& details)>;

  PollPanel(ConsoleLayout& controls, zelvan::ConsoleIntents& core, zelvan::PressQueue& presses, Message message);

  void OnPollButton();
  void OnReadParameters();
  // Polling shown as on.
  bool Polling() const { return polling_; }
  // Polling ended without the button (the port went away): shown as off.
  void ShowStopped();

 private:
  ConsoleLayout& controls_;
  zelvan::ConsoleIntents& core_;
  zelvan::PressQueue& presses_;
  Message message_;
  bool polling_ = false;
};
