// The port settings row: the port opened and closed by its button (read-only
// when 监听 is ticked), its loss, the tries again while 断线重连 is ticked
// and its return, and what the port's state allows elsewhere in the window.
// Also the ports opened before, offered first in the port box.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "console/PortState.h"

class ConsoleLayout;
class PendingClose;
class PollPanel;

namespace zelvan {
class ConsoleIntents;
class PressQueue;
}

class PortPanel {
  Q_DECLARE_TR_FUNCTIONS(ZelvanDlg)

 public:
  using Message = std::function<void(const QString& text, const QString& details)>;

  PortPanel(ConsoleLayout& controls, zelvan::ConsoleIntents& core, zelvan::PressQueue& presses, PollPanel& poll,
            PendingClose& busy, Message message);

  void OnPortButton();
  // The line went away by itself; handled like a press.
  void OnLinkLost();
  // The port tried again after its loss is open again.
  void OnLinkBack();
  void OnReconnectBox(bool on);

  // The port as last opened (the plan's report names it).
  QString OpenedName() const { return openedName_; }
  // The port box lists the adapters under `devDir` after the recent ports.
  void SetDeviceFolder(const QString& devDir);
  QStringList Recent() const { return recentPorts_; }  // most recent first
  void SetRecent(const QStringList& ports);

 private:
  void OpenPort();
  void ClosePort();
  void ShowPortOpen(bool open);
  // Draws the port as standing at `phase`.
  void Draw(zelvan::PortPhase phase);
  // The port shows as open: its button closes it.
  static bool Shown(zelvan::PortPhase phase);
  void GiveUpReconnecting();
  void FillPortBox();

  ConsoleLayout& controls_;
  zelvan::ConsoleIntents& core_;
  zelvan::PressQueue& presses_;
  PollPanel& poll_;
  PendingClose& busy_;
  Message message_;
  QString openedName_;
  QStringList recentPorts_;
  QString devDir_ = QStringLiteral("/dev");
  // Where the port stood when last drawn: away once lost while 断线重连 is
  // ticked and tried again by the core, until back or given up.
  zelvan::PortPhase drawn_ = zelvan::PortPhase::kClosed;
};
