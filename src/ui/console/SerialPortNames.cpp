#include "ui/console/SerialPortNames.h"

#include <QDir>
#include <QFileInfo>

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

std::vector<SerialPortNames::StableName> SerialPortNames::FindById(const QString& byIdDir) {
  std::vector<StableName> found;
  const QDir dir(byIdDir);
  // Each entry as the link itself; whether it leads anywhere is asked below.
  const QFileInfoList entries = dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (!entry.isSymLink()) continue;
    const QFileInfo device(entry.symLinkTarget());
    if (!device.exists()) continue;  // the adapter was pulled, its link not yet removed
    found.push_back({dir.filePath(entry.fileName()), device.absoluteFilePath()});
  }
  return found;
}

}  // namespace zelvan
