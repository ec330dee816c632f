/*
 * Forwards port calls to one current link and swaps that link for another type only while it is
 * closed. Callers work on a shared_ptr copy taken under the mutex, so a link being replaced
 * outlives a call still running on it.
 */
#include "console/PortSlot.h"

#include <typeinfo>

#include "link/PortLinks.h"

namespace zelvan {

PortSlot::PortSlot(RxRingBuffer& rx) : rx_(rx), link_(MakePortLink("", rx)) {}

PortSlot::~PortSlot() { Close(); }

std::shared_ptr<PortLink> PortSlot::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return link_;
}

int PortSlot::OpenPort(const std::string& portName, int baudRate) {
  last_ = Open(portName, baudRate);
  return last_.Opened() ? 1 : 0;
}

// The same kind keeps its link, closed, with what it remembers (the rate a
// poll on the closed port still waits by).
OpenResult PortSlot::Open(const std::string& portName, int baudRate) {
  std::shared_ptr<PortLink> link = Current();
  if (!link->IsOpen()) {
    std::shared_ptr<PortLink> fresh = MakePortLink(portName, rx_);
    if (typeid(*fresh) != typeid(*link)) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Handler and flag go in under the lock that also publishes the link, so a setter on another
      // thread cannot fall between the two and miss it.
      fresh->SetLostHandler(onLost_);
      fresh->ReadWhileWaiting(readWhileWaiting_);
      link_ = fresh;
      link = fresh;
    }
  }
  // Runs without the mutex, so CancelOpen on another thread can reach this link meanwhile.
  return link->Open(portName, baudRate);
}

void PortSlot::SetLostHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  onLost_ = handler;
  link_->SetLostHandler(std::move(handler));
}

void PortSlot::ReadWhileWaiting(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  readWhileWaiting_ = on;
  link_->ReadWhileWaiting(on);
}

}  // namespace zelvan
