/*
 * Polls a status callable on a timer and turns each answer into the label's text, colour and
 * tooltip. Watch installs the callable, reserves the width and starts the timer; an empty callable
 * stops the timer and hides the label again. Text builds the line both for measuring and for
 * display, so the two cannot drift apart.
 */
#include "ui/console/MqttStateLabel.h"

#include <algorithm>

namespace {

constexpr int kRefreshMs = 500;

}  // namespace

MqttStateLabel::MqttStateLabel(QWidget* parent) : QLabel(parent) {
  hide();
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &MqttStateLabel::Refresh);
}

void MqttStateLabel::Watch(std::function<zelvan::MqttStatus()> status, const QString& where) {
  status_ = std::move(status);
  where_ = where;
  if (!status_) {
    timer_.stop();
    hide();
    return;
  }
  // As wide as its widest text, so the controls beside it stay put as the state changes.
  int widest = 0;
  // kStopped must stay the highest state, or the ones above it go unmeasured; 99999 reserves room
  // for a five-digit count.
  for (int state = 0; state <= static_cast<int>(zelvan::MqttState::kStopped); ++state)
    widest = std::max(widest, fontMetrics().horizontalAdvance(
                                  Text(static_cast<zelvan::MqttState>(state), 99999)));
  setMinimumWidth(widest);
  // Filled before it is shown, so the label doesn't appear blank or with an earlier status until
  // the first tick.
  Refresh();
  show();
  timer_.start();
}

QString MqttStateLabel::StateText(zelvan::MqttState state) {
  using zelvan::MqttState;
  switch (state) {
    case MqttState::kConnecting: return tr("正在连接");
    case MqttState::kConnected: return tr("已连接");
    case MqttState::kUnreachable: return tr("无法连接代理");
    case MqttState::kUnknownHost: return tr("代理主机未知");
    case MqttState::kRefused: return tr("连接被拒绝");
    case MqttState::kAuthFailed: return tr("用户名或密码被拒绝");
    case MqttState::kBrokerRefused: return tr("代理拒绝连接");
    case MqttState::kTlsFailed: return tr("TLS 失败");
    case MqttState::kStopped: return tr("已停止");
  }
  return {};
}

QString MqttStateLabel::Text(zelvan::MqttState state, uint64_t dropped) {
  return tr("MQTT：%1，已丢弃 %2").arg(StateText(state)).arg(dropped);
}

// A failure stands out: the publisher keeps trying, but the plant sees nothing meanwhile.
void MqttStateLabel::Refresh() {
  if (!status_) return;
  const zelvan::MqttStatus status = status_();
  const QString text = Text(status.state, status.dropped);
  // Text, style and tooltip are set only when they differ, which spares a new layout or restyling
  // on every tick.
  if (text != this->text()) setText(text);
  const bool failed = zelvan::MqttFailed(status.state);
  const QString style = failed ? QStringLiteral("color: #c00000;") : QString();
  if (style != styleSheet()) setStyleSheet(style);
  QString tip = where_;
  if (failed && !status.reason.empty()) tip += QLatin1Char('\n') + QString::fromStdString(status.reason);
  if (tip != toolTip()) setToolTip(tip);
}
