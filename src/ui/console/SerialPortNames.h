// The serial ports that exist on this machine, offered after "COM1".."COM9"
// so a Linux user need not know which device a COM name stands for.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvan {

class SerialPortNames {
 public:
  // USB, ACM, Bluetooth and on-board UART devices under `devDir`, as full
  // paths, sorted by name. The legacy ttyS* are left out: most of them are
  // placeholders with no hardware, and COM1..COM9 already reach them.
  static QStringList Find(const QString& devDir = QStringLiteral("/dev"));
};

}  // namespace zelvan
