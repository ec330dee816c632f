#include "ui/console/SerialPortNames.h"

#include <QDir>

namespace zelvan {

QStringList SerialPortNames::Find(const QString& devDir) {
  const QDir dir(devDir);
  const QStringList patterns{QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"),
                             QStringLiteral("rfcomm*"), QStringLiteral("ttyAMA*")};
  QStringList names = dir.entryList(patterns, QDir::System | QDir::Files, QDir::Name);
  QStringList paths;
  for (const QString& name : names) paths << dir.filePath(name);
  return paths;
}

}  // namespace zelvan
