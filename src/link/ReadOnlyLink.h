// A port opened only to listen: every kind of port (serial, raw TCP,
// RFC 2217) behind it, whose writes never reach the line. A listener on a
// line another master drives must not add a byte to it; a write asked of
// this link is refused and counted, so a test can show none was tried.
#pragma once

#include <atomic>
#include <memory>

#include "link/PortLink.h"

namespace zelvan {

class ReadOnlyLink final : public PortLink {
 public:
  explicit ReadOnlyLink(std::unique_ptr<PortLink> line) : line_(std::move(line)) {}

  // Nothing goes out: 0 bytes written, always.
  int Write(const uint8_t* bytes, int n) override;
  // Writes asked for and refused since the link was made.
  int RefusedWrites() const { return refused_.load(); }

  RxRingBuffer& Received() override { return line_->Received(); }
  int Rate() const override { return line_->Rate(); }
  bool Lost() const override { return line_->Lost(); }
  bool WaitFor(Awaited awaited, RxRingBuffer::Deadline deadline, int cancelFd = -1) override {
    return line_->WaitFor(awaited, deadline, cancelFd);
  }
  bool WaitForBytes(RxRingBuffer::Deadline deadline, int cancelFd = -1) override {
    return line_->WaitForBytes(deadline, cancelFd);
  }
  void Interrupt() override { line_->Interrupt(); }
  void ReadWhileWaiting(bool on) override { line_->ReadWhileWaiting(on); }
  void TakeArrived() override { line_->TakeArrived(); }
  void KeepEveryByte(bool on) override { line_->KeepEveryByte(on); }
  void ReadToward(Awaited awaited) override { line_->ReadToward(awaited); }

  OpenResult Open(const std::string& portName, int baudRate) override {
    return line_->Open(portName, baudRate);
  }
  void Close() override { line_->Close(); }
  bool IsOpen() const override { return line_->IsOpen(); }
  std::string PortName() const override { return line_->PortName(); }
  void SetLostHandler(std::function<void()> handler) override { line_->SetLostHandler(std::move(handler)); }
  void CancelOpen() override { line_->CancelOpen(); }

 private:
  std::unique_ptr<PortLink> line_;
  std::atomic<int> refused_{0};
};

}  // namespace zelvan
