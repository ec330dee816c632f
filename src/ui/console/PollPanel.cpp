/*
 * Switches polling on and off from one button and submits a single read of the parameters and
 * version. polling_ picks the button's branch and changes together with its caption; it is set
 * only after the core has started, so a failed start leaves the button and the other controls as
 * they were.
 */
#include "ui/console/PollPanel.h"

#include <QPushButton>

#include "console/ConsoleIntents.h"
#include "ui/common/PressQueue.h"
#include "ui/console/ConsoleCaptions.h"
#include "ui/console/ConsoleLayout.h"

using namespace console_captions;

PollPanel::PollPanel(ConsoleLayout& controls, zelvan::ConsoleIntents& core, zelvan::PressQueue& presses,
                     Message message)
    : controls_(controls), core_(core), presses_(presses), message_(std::move(message)) {}

void PollPanel::OnPollButton() {
  auto& c = controls_;
  if (!polling_) {
    if (!core_.StartPolling()) {
      message_(tr("无法开始读取实时数据"), tr("系统无法再启动一个线程。"));
      return;
    }
    polling_ = true;
    c.pollButton->setText(tr(kStopPolling));
    // Of these four only readParameters stays off: the call after the branches turns the other
    // three back on.
    ConsoleLayout::SetEnabled({c.readParameters, c.parameterSet, c.versionInfo, c.outputControl}, false);
  } else {
    core_.PausePolling();
    ShowStopped();
    ConsoleLayout::SetEnabled({c.readParameters, c.parameterSet, c.versionInfo, c.outputControl}, true);
  }
  // The modal windows stay available while polling: their transactions
  // queue between the poll's.
  ConsoleLayout::SetEnabled({c.sendButton, c.parameterSet, c.versionInfo, c.outputControl}, true);
}

void PollPanel::ShowStopped() {
  polling_ = false;
  controls_.pollButton->setText(tr(kStartPolling));
}

void PollPanel::OnReadParameters() {
  presses_.Await(core_.Submit(zelvan::Command::ReadParametersAndVersion()), [this](const zelvan::Reply& reply) {
    message_(reply.Answered() ? tr("读取成功！") : tr("读取失败！"), {});
  });
}
