// What a port's name says: a serial device on this machine, or a serial
// device server on the network reached by raw TCP or by Telnet with the
// RFC 2217 com-port option. Only the text is read here; nothing is looked
// up or opened.
#pragma once

#include <cstdint>
#include <string>

#include "link/OpenError.h"

namespace zelvan {

enum class PortKind { kSerial, kTcp, kRfc2217 };

struct PortAddress {
  PortKind kind = PortKind::kSerial;
  std::string device;  // kSerial: the path to open
  std::string host;    // the network kinds: a name or an address, without brackets
  uint16_t port = 0;
};

struct ParsedPortName {
  OpenResult result;  // kBadAddress with the reason when the name says nothing usable
  PortAddress address;
};

class PortName {
 public:
  // "COMn" -> /dev/ttyS<n-1>; a name without "/" -> /dev/NAME; a path as
  // is. "tcp://HOST:PORT" and "socket://HOST:PORT" (the name Python's
  // serial library gives raw TCP) and "rfc2217://HOST:PORT"; an IPv6
  // address goes in brackets ("[::1]:4001"). Schemes in any case.
  static ParsedPortName Parse(const std::string& name);
  // True for a name of the network kinds (scheme://...), also a bad one.
  static bool IsNetwork(const std::string& name);
  // The kind of link the name asks for: a name that says nothing usable
  // gets the kind whose open says why (a network one for "scheme://...",
  // else a serial one).
  static PortKind KindOf(const std::string& name);
  // The serial rule alone, for a name known to be local.
  static std::string DevicePath(const std::string& name);
};

}  // namespace zelvan
