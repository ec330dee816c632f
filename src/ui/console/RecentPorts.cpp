/*
 * Puts a name at the front of a list, and filters lists of names; both results are cut to kMax.
 */
#include "ui/console/RecentPorts.h"

#include <algorithm>

namespace {

constexpr int kLongestName = 256;

}  // namespace

QStringList RecentPorts::Add(QStringList ports, const QString& name) {
  // Removed before it is prepended, so adding B to A, B, C gives B, A, C.
  ports.removeAll(name);
  ports.prepend(name);
  return ports.mid(0, kMax);
}

bool RecentPorts::IsSane(const QString& name) {
  if (name.trimmed().isEmpty() || name.size() > kLongestName) return false;
  return std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QStringList RecentPorts::Sane(const QStringList& ports) {
  QStringList kept;
  for (const QString& name : ports) {
    if (IsSane(name) && !kept.contains(name)) kept << name;
  }
  return kept.mid(0, kMax);
}
