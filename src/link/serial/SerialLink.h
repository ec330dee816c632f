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

 private:
  OpenResult OpenLine(const std::string& portName, int baudRate) override;
  void AfterWrite(int fd, int64_t deadlineMs) override;
  void BeforeClose(int fd) override;
  OpenResult OpenExclusive(const std::string& path, int& fd);
  OpenResult ApplyPortSettings(int fd, const std::string& path, int baudRate);
  OpenResult ApplyRate(int fd, const std::string& path, int baudRate);
};

}  // namespace zelvan
