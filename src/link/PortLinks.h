// The link for a port's name: a serial port, raw TCP or RFC 2217. The
// window and the command line open whatever the user typed through it.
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

// True when a link made for `from` also opens `to` (the same kind).
bool SameKindOfPort(const std::string& from, const std::string& to);

}  // namespace zelvan
