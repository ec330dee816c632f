// The link a port name asks for, made closed: the one place that knows the
// kinds of port. A serial port for now; names of network ports will pick
// their own kinds here, so nothing above the links changes with a new one.
#pragma once

#include <memory>
#include <string>

#include "link/PortLink.h"
#include "link/RxRingBuffer.h"

namespace zelvan {

std::unique_ptr<PortLink> MakePortLink(const std::string& portName, RxRingBuffer& rx);

}  // namespace zelvan
