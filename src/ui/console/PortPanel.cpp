#include "ui/console/PortPanel.h"

#include <memory>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "console/ConsoleIntents.h"
#include "ui/common/PressQueue.h"
#include "ui/console/ConsoleCaptions.h"
#include "ui/console/ConsoleLayout.h"
#include "ui/console/OpenFailureText.h"
#include "ui/console/PendingClose.h"
#include "ui/console/PollPanel.h"
#include "ui/console/PortListModel.h"
#include "ui/console/RecentPorts.h"
#include "util/NumberFormat.h"

using namespace console_captions;
using zelvan::ConsoleIntents;
using zelvan::PortPhase;

PortPanel::PortPanel(ConsoleLayout& controls, ConsoleIntents& core, zelvan::PressQueue& presses, PollPanel& poll,
                     PendingClose& busy, Message message)
    : controls_(controls), core_(core), presses_(presses), poll_(poll), busy_(busy), message_(std::move(message)) {
  FillPortBox();
}

void PortPanel::FillPortBox() { PortListModel::Fill(*controls_.portBox, recentPorts_, devDir_); }

void PortPanel::SetDeviceFolder(const QString& devDir) {
  devDir_ = devDir;
  FillPortBox();
}

void PortPanel::SetRecent(const QStringList& ports) {
  recentPorts_ = ports;
  FillPortBox();
}

// While the port is open its settings stay put, and the buttons that talk
// to the device or open a sub-window can be used.
void PortPanel::ShowPortOpen(bool open) {
  auto& c = controls_;
  ConsoleLayout::SetEnabled({c.portBox, c.baudBox, c.listen}, !open);
  // Listening, the windows that show what was heard open; nothing sends.
  const bool sends = open && !c.listen->isChecked();
  ConsoleLayout::SetEnabled({c.sendButton, c.pollButton, c.readParameters, c.parameterSet, c.versionInfo,
                             c.outputControl},
                            sends);
  ConsoleLayout::SetEnabled({c.statusQuery, c.alarmQuery}, open);
  c.planButton->setEnabled(!(open && c.listen->isChecked()));
}

void PortPanel::OnPortButton() {
  busy_.RunBusy([this] {
    if (Shown(drawn_)) {
      ClosePort();
    } else {
      OpenPort();
    }
  });
}

void PortPanel::OpenPort() {
  struct Outcome {
    zelvan::PortOpenResult result;
    std::string name;  // as opened
  };
  auto outcome = std::make_shared<Outcome>();
  presses_.RunOnLine(
      [core = &core_, outcome, name = controls_.portBox->currentText().toStdString(),
       baud = zelvan::ReadDialogInt(controls_.baudBox->currentText().toStdString()),
       listen = controls_.listen->isChecked()] {
        core->SetListenOnly(listen);
        outcome->result = core->OpenPort(name, baud);
        outcome->name = core->OpenPortName();
        if (outcome->result.Opened() && listen) core->StartListening();
        return outcome->result.Opened() ? 1 : 0;
      },
      [this, outcome](int opened) {
        if (opened == 1) {
          openedName_ = QString::fromStdString(outcome->name);
          recentPorts_ = RecentPorts::Add(recentPorts_, QString::fromStdString(outcome->name));
          FillPortBox();
          Draw(PortPhase::kOpen);
          return;
        }
        message_(QStringLiteral("Can't open connection"),
                 zelvan::OpenFailureText::Describe(outcome->result.error, outcome->result.reason));
        ShowPortOpen(false);
      });
}

// Polling, if on, goes on: its transactions fail and are counted as such.
void PortPanel::ClosePort() {
  // Not after the transaction under way: on a line that never goes quiet
  // that is seconds.
  core_.CutTransaction();
  presses_.RunOnLine(
      [core = &core_] {
        core->ClosePort();
        return 0;
      },
      [this](int) { Draw(PortPhase::kClosed); });
}

bool PortPanel::Shown(PortPhase phase) { return phase == PortPhase::kOpen || phase == PortPhase::kAway; }

// The button, the status and what may be pressed, for where the port
// stands; nothing else says what was drawn.
void PortPanel::Draw(PortPhase phase) {
  auto& c = controls_;
  drawn_ = phase;
  switch (phase) {
    case PortPhase::kOpen:
      c.portStatus->setText(tr("串口已经被打开！"));
      break;
    case PortPhase::kAway:
      c.portStatus->setText(tr("串口已断开，等待重连…"));
      break;
    case PortPhase::kClosed:
      c.portStatus->setText(tr("串口已经被关闭！"));
      break;
    case PortPhase::kOpening:
    case PortPhase::kLost:
    case PortPhase::kReleased:
      c.portStatus->setText(tr("串口已断开！"));
      break;
  }
  c.portButton->setText(Shown(phase) ? tr(kClosePort) : tr(kOpenPort));
  if (phase != PortPhase::kAway) {
    ShowPortOpen(phase == PortPhase::kOpen);
    return;
  }
  // Away, the port still shows as open (its name and rate are what is
  // tried again, and 关闭串口 gives up); polling keeps its place and can be
  // stopped or started, to go on when the port is back; what would send at
  // once is off, for nothing is sent while the port is away.
  ConsoleLayout::SetEnabled({c.sendButton, c.readParameters, c.parameterSet, c.versionInfo, c.outputControl},
                            false);
}

// The line went away by itself: polling stops at the transaction boundary
// and the port is let go, so it can be opened again once it is back.
void PortPanel::OnLinkLost() {
  if (core_.Away()) {  // the core tries the port again
    if (controls_.reconnect->isChecked()) Draw(PortPhase::kAway);
    else GiveUpReconnecting();  // unticked since
    return;
  }
  if (!core_.PortOpen()) {
    // The core gave up (the box was unticked) before this came: shown as
    // any loss, unless the port was closed by hand.
    if (Shown(drawn_)) {
      poll_.ShowStopped();
      Draw(PortPhase::kReleased);
    }
    return;
  }
  if (!core_.LinkLost()) return;  // reopened or back meanwhile
  core_.PausePolling();
  poll_.ShowStopped();
  presses_.RunOnLine([core = &core_] { return core->CloseLostPort() ? 1 : 0; },
      [this](int closed) {
        if (closed == 1) Draw(PortPhase::kReleased);
      });
}

void PortPanel::OnLinkBack() {
  if (drawn_ != PortPhase::kAway) return;  // given up, or never shown as away (back at once)
  Draw(PortPhase::kOpen);
  // As the poll button leaves them while polling.
  if (poll_.Polling()) controls_.readParameters->setEnabled(false);
}

void PortPanel::OnReconnectBox(bool on) {
  core_.SetReconnect(on);
  if (!on && drawn_ == PortPhase::kAway) presses_.Press([this] { GiveUpReconnecting(); });
}

// The port ends as an ordinary loss leaves it: closed (or closed again, when
// it came back meanwhile), polling stopped.
void PortPanel::GiveUpReconnecting() {
  core_.PausePolling();
  poll_.ShowStopped();
  presses_.RunOnLine(
      [core = &core_] {
        core->ClosePort();
        core->PausePolling();  // after the close, which lets a held poll go
        return 0;
      },
      [this](int) { Draw(PortPhase::kReleased); });
}
