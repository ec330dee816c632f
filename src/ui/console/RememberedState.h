// What the console keeps from one run to the next. Nothing here changes
// how a run starts: the port box still shows COM1 with COM1..COM9 first,
// the remembered ports after them; what is restored is what the user set
// beyond that (the boxes' ticks, the folder, the windows' places).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>

struct RememberedState {
  // The ports last opened successfully, most recent first (RecentPorts).
  QStringList recentPorts;
  bool fastMode = false;   // 快速应答
  bool reconnect = false;  // 断线重连, kept for the port group's box of that name
  // The folder last chosen for a recording: the next choice starts there.
  QString recordFolder;
  // Where the user left each kind of sub-window, by its class name.
  QHash<QByteArray, QPoint> windowPlaces;
  // "en" or "zh" as --lang last gave it; empty: the locale decides.
  QString language;

  bool operator==(const RememberedState&) const = default;
};
