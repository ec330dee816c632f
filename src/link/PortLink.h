// A line opened by name and closed again, which says when it went away by
// itself: a serial port, or a serial device server on the network. The
// console owns one and runs its transactions over it as over any Link.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/Link.h"
#include "link/OpenError.h"

namespace zelvan {

class PortLink : public Link {
 public:
  // Opens `portName` at `baudRate` (a network port sets the server's line
  // to it where it can); a failed open leaves the link closed.
  virtual OpenResult Open(const std::string& portName, int baudRate) = 0;
  // Ends the receiving and waits for it; nothing when closed.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The name it was opened by, as given.
  virtual std::string PortName() const = 0;
  // Called once, on the link's own thread, when the line goes away by
  // itself (not on Close): hand it on without waiting.
  virtual void SetLostHandler(std::function<void()> handler) = 0;
  // From another thread: an Open under way (a connection, a negotiation)
  // ends soon with kCancelled; nothing when none is.
  virtual void CancelOpen() {}
};

}  // namespace zelvan
