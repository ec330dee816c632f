// The ports opened successfully, most recent first, each once, and no more
// than fit in the port box's open list beside COM1..COM9.
#pragma once

#include <QString>
#include <QStringList>

class RecentPorts {
 public:
  static constexpr int kMax = 8;

  // `ports` with `name` moved to the front, cut to kMax names.
  static QStringList Add(QStringList ports, const QString& name);
  // Names a port box can take (one line, not blank, a sane length), each
  // once, at most kMax: what is left of a list read from a file.
  static QStringList Sane(const QStringList& ports);
  static bool IsSane(const QString& name);
};
