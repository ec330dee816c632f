// The serial port to the device: POSIX termios; 8N1, raw, no flow control;
// opens are exclusive (TIOCEXCL and flock). Receiving and fast mode's
// reading waits are DescriptorLink's.
#pragma once

#include <string>

#include "link/DescriptorLink.h"
#include "link/OpenError.h"
#include "link/RxRingBuffer.h"

namespace zelvan {

class SerialLink final : public DescriptorLink {
 public:
  explicit SerialLink(RxRingBuffer& rx) : DescriptorLink(rx) {}
  ~SerialLink() override { Close(); }

  // "COMn" -> /dev/ttyS<n-1>; a name without "/" -> /dev/NAME; a path as is.
  static std::string DevicePath(const std::string& portName);

  // 1 opened, 0 not (see LastOpenError). portName and baudRate are kept even
  // when the open fails, as the console shows and uses them.
  int OpenPort(const std::string& portName, int baudRate);
  void ClosePort() { Close(); }
  int WritePort(const uint8_t* bytes, int n) { return Write(bytes, n); }
  int BaudRate() const { return Rate(); }
  OpenError LastOpenError() const { return last_.error; }
  // The OS's words for the last failed open (strerror and the path).
  const std::string& LastOpenReason() const { return last_.reason; }

 private:
  OpenResult OpenLine(const std::string& portName, int baudRate) override;
  void AfterWrite(int fd, int64_t deadlineMs) override;
  void BeforeClose(int fd) override;
  OpenResult OpenExclusive(const std::string& path, int& fd);
  OpenResult ApplyPortSettings(int fd, const std::string& path, int baudRate);
  OpenResult ApplyRate(int fd, const std::string& path, int baudRate);

  OpenResult last_;
};

}  // namespace zelvan
