/*
 * Starts and stops a recording from one button and shows whether one runs. insights_ alone holds
 * that state: OnRecordButton asks it which way to go, and ShowState reads it afresh after a start,
 * a stop or a failure, so the caption and label follow what really happened.
 */
#include "ui/console/RecordingPanel.h"

#include <QLabel>
#include <QPushButton>

#include "ui/console/ConsoleCaptions.h"
#include "ui/console/ConsoleInsights.h"
#include "ui/console/ConsoleLayout.h"
#include "ui/console/PendingClose.h"

using namespace console_captions;

RecordingPanel::RecordingPanel(ConsoleLayout& controls, ConsoleInsights& insights, PendingClose& busy,
                               AskFolder ask, Message message)
    : controls_(controls), insights_(insights), busy_(busy), ask_(std::move(ask)), message_(std::move(message)) {}

void RecordingPanel::OnRecordButton() {
  if (insights_.Recording()) {
    insights_.StopRecording();
    ShowState();
    return;
  }
  // A busy span, so a close deferred through busy_ while the folder is being asked for waits until
  // this work returns.
  busy_.RunBusy([this] {
    const QString parent = ask_();
    if (parent.isEmpty()) return;
    // An empty string means success; after a failure or a cancel folder_ keeps its old value.
    const QString why = insights_.StartRecording(parent);
    if (why.isEmpty()) folder_ = parent;
    else message_(tr("无法开始记录"), why);
  });
  ShowState();
}

void RecordingPanel::ShowState() {
  const bool on = insights_.Recording();
  controls_.recordButton->setText(on ? tr(kStopRecording) : tr(kStartRecording));
  controls_.recordState->setText(on ? tr("● 记录中") : QString());
  controls_.recordState->setStyleSheet(on ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
  controls_.recordState->setToolTip(on ? insights_.RecordingFolder() : QString());
}

void RecordingPanel::OnRecordingFailed(const QString& reason) {
  insights_.StopRecording();  // closes the files; the reason is kept
  ShowState();
  message_(tr("记录已停止"), reason);
}
