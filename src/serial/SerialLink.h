// The serial port to the device and its receive thread, which moves every
// arriving byte into the ring buffer. POSIX termios; 8N1, raw, no flow
// control; opens are exclusive (TIOCEXCL and flock).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "serial/Link.h"
#include "serial/RxRingBuffer.h"

namespace zelvan {

enum class OpenError {
  kNone,
  kAlreadyOpen,
  kNoSuchPort,
  kBusy,              // held by another program
  kPermissionDenied,  // usually: not in the port's group (dialout)
  kBadRate,           // not positive, or refused by the driver
  kNotATerminal,
  kOther,
};

class SerialLink final : public Link {
 public:
  explicit SerialLink(RxRingBuffer& rx);
  ~SerialLink() override;
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // "COMn" -> /dev/ttyS<n-1>; a name without "/" -> /dev/NAME; a path as is.
  static std::string DevicePath(const std::string& portName);

  // 1 opened, 0 not (see LastOpenError). portName and baudRate are kept even
  // when the open fails, as the console shows and uses them.
  int OpenPort(const std::string& portName, int baudRate);
  void ClosePort();  // wakes and joins the receive thread; no-op when closed
  bool IsOpen() const { return portOpen_.load(); }

  // Waits for completion within 50 ms per byte + 2000 ms. Returns the bytes
  // written, 0 when closed or failed.
  int WritePort(const uint8_t* bytes, int n);

  int BaudRate() const { return baudRate_.load(); }

  // --- Link ---
  int Write(const uint8_t* bytes, int n) override { return WritePort(bytes, n); }
  RxRingBuffer& Received() override { return rx_; }
  int Rate() const override { return BaudRate(); }
  bool Lost() const override { return ReceiverEnded(); }
  std::string PortName() const;
  OpenError LastOpenError() const { return lastError_; }
  // The OS's words for the last failed open (strerror and the path).
  const std::string& LastOpenReason() const { return lastReason_; }
  // True once the receive thread has ended by itself (device vanished).
  bool ReceiverEnded() const { return receiverEnded_.load(); }
  // Called on the receive thread when it ends by itself; must not wait for
  // anything that waits for this link.
  void SetLostHandler(std::function<void()> handler);

 private:
  void ReceiveLoop();
  void Fail(OpenError error, const std::string& reason);
  int OpenExclusive(const std::string& path);  // fd, or -1 after Fail
  bool ApplyPortSettings(int fd, const std::string& path, int baudRate);
  bool ApplyRate(int fd, const std::string& path, int baudRate);
  int DrainInput();  // the bytes read, or -1 when the far end has gone
  bool GatherFrame();  // false when the far end has gone
  int GatherMs() const;
  bool WaitWritable(int64_t deadlineMs);
  void WaitDrained(int64_t deadlineMs);

  RxRingBuffer& rx_;
  std::atomic<bool> portOpen_{false};
  std::atomic<bool> receiverEnded_{false};
  std::atomic<int> baudRate_{9600};
  mutable std::mutex nameMutex_;
  std::string portName_ = "COM1";
  // Held by WritePort and by ClosePort around closing the descriptor, so a
  // write from a transaction never meets a closed (or reused) descriptor.
  std::mutex ioMutex_;
  int fd_ = -1;
  int wakeFd_ = -1;  // eventfd that ClosePort signals
  std::thread receiveThread_;
  std::mutex lostMutex_;
  std::function<void()> onLost_;
  OpenError lastError_ = OpenError::kNone;
  std::string lastReason_;
};

}  // namespace zelvan
