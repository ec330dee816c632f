/*
 * Turns a port name into an unopened link of the kind PortName reads from it, handing the network
 * times to the two network kinds.
 */
#include "link/MakePortLink.h"

#include "link/PortName.h"
#include "link/rfc2217/Rfc2217Link.h"
#include "link/serial/SerialLink.h"

namespace zelvan {

std::unique_ptr<PortLink> MakePortLink(const std::string& portName, RxRingBuffer& rx, NetworkTimes times) {
  switch (PortName::KindOf(portName)) {
    case PortKind::kTcp: return std::make_unique<TcpLink>(rx, times);
    case PortKind::kRfc2217: return std::make_unique<Rfc2217Link>(rx, times);
    // Shares the return below the switch, which gives every path a link.
    case PortKind::kSerial: break;
  }
  return std::make_unique<SerialLink>(rx);
}

}  // namespace zelvan
