// Why a port did not open, one meaning each; the words for people are the
// window's and the command line's. Network ports add their own causes.
#pragma once

#include <string>

namespace zelvan {

enum class OpenError {
  kNone,
  kAlreadyOpen,
  kNoSuchPort,
  kBusy,              // held by another program
  kPermissionDenied,  // usually: not in the port's group (dialout)
  kBadRate,           // not positive, or refused by the driver
  kNotATerminal,
  kOther,
  // A device server on the network.
  kBadAddress,        // not HOST:PORT
  kUnknownHost,
  kRefused,           // nothing listens at that port
  kUnreachable,       // no route to the host or its network
  kTimedOut,          // no answer within the connect time
  kNegotiation,       // the server would not set the line (RFC 2217)
  kCancelled,
};

// What an open did: kNone when the port is open, else the cause and the
// system's own words for it (errno text and the name tried).
struct OpenResult {
  OpenError error = OpenError::kNone;
  std::string reason;
  bool Opened() const { return error == OpenError::kNone; }
};

}  // namespace zelvan
