#include "link/MakePortLink.h"

#include "link/serial/SerialLink.h"

namespace zelvan {

std::unique_ptr<PortLink> MakePortLink(const std::string& /*portName*/, RxRingBuffer& rx) {
  return std::make_unique<SerialLink>(rx);
}

}  // namespace zelvan
