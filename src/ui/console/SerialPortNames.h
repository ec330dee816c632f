// The serial ports that exist on this machine, offered after "COM1".."COM9"
// so a Linux user need not know which device a COM name stands for.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zelvan {

class SerialPortNames {
 public:
  // A name that stays the same when its adapter is plugged back, and the
  // device it stands for now.
  struct StableName {
    QString path;    // e.g. /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0
    QString device;  // e.g. /dev/ttyUSB0
  };

  // USB, ACM, Bluetooth and on-board UART devices under `devDir`, as full
  // paths, sorted by name. The legacy ttyS* are left out: most of them are
  // placeholders with no hardware, and COM1..COM9 already reach them.
  static QStringList Find(const QString& devDir = QStringLiteral("/dev"));

  // The links udev keeps in `byIdDir` (devDir/serial/by-id) for the USB
  // adapters plugged in now, sorted by name. A USB adapter's ttyUSBn may
  // change on every replug; its by-id name does not, so a console opened
  // by it finds the same adapter again. Links to no device are left out.
  static std::vector<StableName> FindById(const QString& byIdDir);
};

}  // namespace zelvan
