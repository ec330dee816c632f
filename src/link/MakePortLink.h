// The link a port name asks for, made closed: the one place that knows the
// kinds of port (a serial port, raw TCP, RFC 2217), so nothing above the
// links changes with a new one.
#pragma once

#include <memory>
#include <string>

#include "link/PortLink.h"
#include "link/RxRingBuffer.h"
#include "link/tcp/TcpLink.h"

namespace zelvan {

// A name that is none of these gets the link whose Open says why (a name
// with "scheme://" a network one, anything else a serial one).
std::unique_ptr<PortLink> MakePortLink(const std::string& portName, RxRingBuffer& rx,
                                       NetworkTimes times = {});

}  // namespace zelvan
