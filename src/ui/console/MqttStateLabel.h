// The console's line about its broker, shown only while publishing: the
// state and the number of records dropped, e.g. "MQTT：已连接，已丢弃 0",
// with the broker and the topics in its tooltip. It looks at the
// publisher's snapshot twice a second; the publisher never waits for it.
#pragma once

#include <cstdint>
#include <functional>

#include <QLabel>
#include <QString>
#include <QTimer>

#include "insight/mqtt/MqttStatus.h"

class MqttStateLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit MqttStateLabel(QWidget* parent);

  // Starts showing what `status` tells; `where` names the broker and the
  // line's topics for the tooltip. An empty `status` hides the label.
  void Watch(std::function<zelvan::MqttStatus()> status, const QString& where);
  // The state in the window's words: "已连接".
  static QString StateText(zelvan::MqttState state);
  // The whole line: "MQTT：已连接，已丢弃 0".
  static QString Text(zelvan::MqttState state, uint64_t dropped);

 private:
  void Refresh();

  std::function<zelvan::MqttStatus()> status_;
  QString where_;
  QTimer timer_;
};
