#include "link/MakePortLink.h"

#include "link/PortName.h"
#include "link/rfc2217/Rfc2217Link.h"
#include "link/serial/SerialLink.h"

namespace zelvan {

namespace {

PortKind KindOf(const std::string& name) {
  const ParsedPortName parsed = PortName::Parse(name);
  if (parsed.result.Opened()) return parsed.address.kind;
  return PortName::IsNetwork(name) ? PortKind::kTcp : PortKind::kSerial;
}

}  // namespace

std::unique_ptr<PortLink> MakePortLink(const std::string& portName, RxRingBuffer& rx, NetworkTimes times) {
  switch (KindOf(portName)) {
    case PortKind::kTcp: return std::make_unique<TcpLink>(rx, times);
    case PortKind::kRfc2217: return std::make_unique<Rfc2217Link>(rx, times);
    case PortKind::kSerial: break;
  }
  return std::make_unique<SerialLink>(rx);
}

}  // namespace zelvan
