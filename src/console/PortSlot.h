// The console's port whatever its kind: a link made for the name each time
// a closed port is opened by a name of another kind (a serial port, raw
// TCP, RFC 2217), with every call handed on to the link of the moment.
// The transaction holds the slot, so it never holds a link that is gone.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "link/OpenError.h"
#include "link/PortLink.h"
#include "link/RxRingBuffer.h"

namespace zelvan {

class PortSlot final : public PortLink {
 public:
  explicit PortSlot(RxRingBuffer& rx);
  ~PortSlot() override;

  // 1 opened, 0 not (see LastOpenError).
  int OpenPort(const std::string& portName, int baudRate);
  void ClosePort() { Close(); }
  OpenError LastOpenError() const { return last_.error; }
  const std::string& LastOpenReason() const { return last_.reason; }
  int BaudRate() const { return Rate(); }
  bool ReceiverEnded() const { return Lost(); }

  // --- PortLink ---
  OpenResult Open(const std::string& portName, int baudRate) override;
  void Close() override { Current()->Close(); }
  bool IsOpen() const override { return Current()->IsOpen(); }
  std::string PortName() const override { return Current()->PortName(); }
  void SetLostHandler(std::function<void()> handler) override;
  void CancelOpen() override { Current()->CancelOpen(); }

  // --- Link ---
  int Write(const uint8_t* bytes, int n) override { return Current()->Write(bytes, n); }
  RxRingBuffer& Received() override { return rx_; }
  int Rate() const override { return Current()->Rate(); }
  bool Lost() const override { return Current()->Lost(); }
  bool WaitForFrame(RxRingBuffer::Deadline deadline, int cancelFd = -1) override {
    return Current()->WaitForFrame(deadline, cancelFd);
  }
  bool WaitForBytes(RxRingBuffer::Deadline deadline, int cancelFd = -1) override {
    return Current()->WaitForBytes(deadline, cancelFd);
  }
  void Interrupt() override { Current()->Interrupt(); }
  void ReadWhileWaiting(bool on) override;
  void TakeArrived() override { Current()->TakeArrived(); }

 private:
  std::shared_ptr<PortLink> Current() const;

  RxRingBuffer& rx_;
  mutable std::mutex mutex_;
  std::shared_ptr<PortLink> link_;
  std::function<void()> onLost_;
  bool readWhileWaiting_ = false;
  OpenResult last_;
};

}  // namespace zelvan
