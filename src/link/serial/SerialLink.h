// The serial port to the device and its receive thread, which moves every
// arriving byte into the ring buffer. In fast mode the thread waiting for
// an answer reads the line itself instead, and the receive thread only
// watches for the line going. POSIX termios; 8N1, raw, no flow control;
// opens are exclusive (TIOCEXCL and flock).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "link/OpenError.h"
#include "link/PortLink.h"
#include "link/RxRingBuffer.h"

namespace zelvan {

class SerialLink final : public PortLink {
 public:
  explicit SerialLink(RxRingBuffer& rx);
  ~SerialLink() override;
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // "COMn" -> /dev/ttyS<n-1>; a name without "/" -> /dev/NAME; a path as is.
  static std::string DevicePath(const std::string& portName);

  // --- PortLink ---
  // The name is kept even when the open fails, and so is the rate once the
  // port exists, as the console shows and uses them.
  OpenResult Open(const std::string& portName, int baudRate) override;
  void Close() override;  // wakes and joins the receive thread; no-op when closed
  bool IsOpen() const override { return portOpen_.load(); }
  std::string PortName() const override;
  // Called on the receive thread when it ends by itself; must not wait for
  // anything that waits for this link.
  void SetLostHandler(std::function<void()> handler) override;

  // Waits for completion within 50 ms per byte + 2000 ms. Returns the bytes
  // written, 0 when closed or failed.
  int WritePort(const uint8_t* bytes, int n);

  int BaudRate() const { return baudRate_.load(); }

  // --- Link ---
  int Write(const uint8_t* bytes, int n) override { return WritePort(bytes, n); }
  RxRingBuffer& Received() override { return rx_; }
  int Rate() const override { return BaudRate(); }
  bool Lost() const override { return ReceiverEnded() || waiterSawEnd_.load(); }
  // Reading while waiting: the wait sleeps as long as the frame under way
  // needs to cross the line, reading only then, so an answer costs two or
  // three wake-ups of this one thread.
  bool WaitForFrame(RxRingBuffer::Deadline deadline, int cancelFd = -1) override;
  bool WaitForBytes(RxRingBuffer::Deadline deadline, int cancelFd = -1) override;
  // A reading wait ends at once, now and until the port is opened again.
  void Interrupt() override;
  void ReadWhileWaiting(bool on) override;
  void TakeArrived() override;
  // True once the receive thread has ended by itself (device vanished).
  bool ReceiverEnded() const { return receiverEnded_.load(); }

 private:
  bool OpenDevice(const std::string& portName, int baudRate);
  void ReceiveLoop();
  void Fail(OpenError error, const std::string& reason);
  int OpenExclusive(const std::string& path);  // fd, or -1 after Fail
  bool ApplyPortSettings(int fd, const std::string& path, int baudRate);
  bool ApplyRate(int fd, const std::string& path, int baudRate);
  bool ReceiveBurst(short revents);  // false when the far end has gone
  int DrainInput();  // the bytes read, or -1 when the far end has gone
  bool GatherFrame();  // false when the far end has gone
  int GatherMs() const;
  int CharsMs(int64_t chars) const;
  enum class Woke { kTime, kLine, kCancel, kGone };
  Woke Doze(int64_t ms, bool watchLine, int cancelFd);
  bool ReadUntilFrame(RxRingBuffer::Deadline deadline, int cancelFd);
  bool ReadUntilBytes(RxRingBuffer::Deadline deadline, int cancelFd);
  void WaiterSawEnd();
  void LearnPace(bool watched, int32_t heldBefore, int got, int64_t sleptMs);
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
  // Held by whichever thread reads the port: the receive thread, or the
  // thread waiting for a frame while waiterReads_ is on.
  std::mutex readMutex_;
  std::atomic<bool> waiterReads_{false};
  std::atomic<bool> waiterSawEnd_{false};  // a reading wait found the line gone
  int modeFd_ = -1;       // eventfd: the receive thread looks again at who reads
  int interruptFd_ = -1;  // eventfd: Interrupt() ends reading waits
  // The line has brought an answer's first characters no faster than its
  // rate (a real line does; a pseudo-terminal or USB device may not): a
  // reading wait may then sleep through the shortest frame's time before
  // looking. Reading waits only.
  bool paced_ = false;
  bool taken_ = false;  // TakeArrived read the line, and no wait has since
  std::thread receiveThread_;
  std::mutex lostMutex_;
  std::function<void()> onLost_;
  // Why the open under way failed; the open's caller alone reads it.
  OpenResult opened_;
};

}  // namespace zelvan
