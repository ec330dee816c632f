/*
 * Turns a failed port open into one line of text: Meaning picks a fixed phrase for the error code,
 * and OpenFailureMessage joins it to the reason in the result.
 */
#include "OpenFailureMessage.h"

namespace zelvan::cli {

namespace {

const char* Meaning(OpenError error) {
  switch (error) {
    case OpenError::kNoSuchPort: return "no such port";
    case OpenError::kBusy: return "in use by another program";
    case OpenError::kPermissionDenied:
      return "permission denied (join the port's group, usually dialout, and log in again)";
    case OpenError::kBadRate: return "the baud rate was refused";
    case OpenError::kNotATerminal: return "not a serial port";
    case OpenError::kAlreadyOpen: return "already open";
    case OpenError::kBadAddress:
      return "not a port name (a serial port, tcp://HOST:PORT, socket://HOST:PORT or rfc2217://HOST:PORT)";
    case OpenError::kUnknownHost: return "unknown host";
    case OpenError::kRefused: return "connection refused: nothing listens at that address and port";
    case OpenError::kUnreachable: return "the network or the host is unreachable";
    case OpenError::kTimedOut: return "connection timed out: the host did not answer in time";
    case OpenError::kNegotiation: return "the device server did not set its line (RFC 2217)";
    case OpenError::kCancelled: return "cancelled";
    // These two have no phrase and reach the empty string below. There is no default label, so a
    // compiler that checks enum switches can point out a newly added error.
    case OpenError::kNone:
    case OpenError::kOther: break;
  }
  return "";
}

}  // namespace

std::string OpenFailureMessage(const PortOpenResult& result) {
  std::string text = "zelvan-cli: cannot open the port: ";
  const std::string meaning = Meaning(result.error);
  // Without a phrase the reason stands alone, unbracketed. With one, a reason "x" for kBusy gives
  // "in use by another program (x)".
  if (meaning.empty()) return text + result.reason;
  text += meaning;
  if (!result.reason.empty()) text += " (" + result.reason + ")";
  return text;
}

}  // namespace zelvan::cli
