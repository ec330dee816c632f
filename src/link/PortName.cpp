/*
 * Reads a port name as text and sorts it into a serial device path or a network host and port.
 * Parse looks for a scheme first: without one the name goes through DevicePath, with one the rest
 * goes to ParseHostPort, or is refused when the scheme is unknown. Failures come back as a result
 * with a reason, built by Bad, and KindOf falls back on the scheme test alone when Parse fails. No
 * state is kept between calls.
 */
#include "link/PortName.h"

#include <algorithm>
#include <cctype>

#include "util/NumberText.h"

namespace zelvan {

namespace {

constexpr const char* kForms = " (tcp://HOST:PORT, socket://HOST:PORT or rfc2217://HOST:PORT)";

bool IsComName(const std::string& name) {
  if (name.size() < 4 || name.size() > 5) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return false;
  }
  // Numbering starts at 1, so COM0 has no ttyS<n-1>; COM0 and COM01 are then taken as plain device
  // names under /dev.
  if (name[3] == '0') return false;
  return std::all_of(name.begin() + 3, name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The length of "scheme" in "scheme://", or 0: letters first, then
// letters, digits, "+", "-" or ".".
size_t SchemeLength(const std::string& name) {
  const size_t colon = name.find("://");
  if (colon == std::string::npos || colon == 0) return 0;
  if (std::isalpha(static_cast<unsigned char>(name[0])) == 0) return 0;
  for (size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') return 0;
  }
  return colon;
}

std::string Lower(std::string text) {
  // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

ParsedPortName Bad(const std::string& name, const std::string& why) {
  ParsedPortName parsed;
  parsed.result = {OpenError::kBadAddress, name + ": " + why};
  return parsed;
}

// Colons and the "%" of an IPv6 zone pass only in brackets. An empty host passes too, so the
// caller tests for that itself.
bool HostCharsOk(const std::string& host, bool bracketed) {
  return std::all_of(host.begin(), host.end(), [bracketed](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_') return true;
    return bracketed && (c == ':' || c == '%');
  });
}

// "HOST:PORT" or "[V6]:PORT" into the address; the reason when not.
ParsedPortName ParseHostPort(const std::string& name, const std::string& rest, PortKind kind) {
  std::string host;
  std::string portText;
  bool bracketed = false;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) return Bad(name, "no ']' after the IPv6 address");
    // For "[::1]:4001" the bracket closes at index 4: the host is the 3 characters from 1, the
    // port text starts at 6.
    host = rest.substr(1, close - 1);
    if (close + 1 >= rest.size() || rest[close + 1] != ':') return Bad(name, "no :PORT after the host");
    portText = rest.substr(close + 2);
    bracketed = true;
  } else {
    // Splitting at the last colon leaves any earlier one in the host, so a bare "::1:4001" yields
    // host "::1" and is refused below.
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return Bad(name, "no :PORT after the host");
    host = rest.substr(0, colon);
    portText = rest.substr(colon + 1);
    if (host.find(':') != std::string::npos) return Bad(name, "an IPv6 address goes in brackets, as [::1]:4001");
  }
  if (host.empty()) return Bad(name, "no host before :PORT");
  if (!HostCharsOk(host, bracketed)) return Bad(name, "'" + host + "' is not a host name or address");
  int64_t port = 0;
  if (NumberText::ReadWhole(portText, 1, 65535, port) != NumberRead::kOk) {
    return Bad(name, "the port must be a number from 1 to 65535, not '" + portText + "'");
  }
  ParsedPortName parsed;
  parsed.address.kind = kind;
  parsed.address.host = host;
  parsed.address.port = static_cast<uint16_t>(port);
  return parsed;
}

}  // namespace

bool PortName::IsNetwork(const std::string& name) { return SchemeLength(name) > 0; }

PortKind PortName::KindOf(const std::string& name) {
  const ParsedPortName parsed = Parse(name);
  // A failed parse leaves the address at its default, kSerial, so its kind counts only on success.
  if (parsed.result.Opened()) return parsed.address.kind;
  return IsNetwork(name) ? PortKind::kTcp : PortKind::kSerial;
}

std::string PortName::DevicePath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  // At most two digits reach stoi, so it cannot overflow: COM10 becomes /dev/ttyS9.
  if (IsComName(name)) return "/dev/ttyS" + std::to_string(std::stoi(name.substr(3)) - 1);
  return "/dev/" + name;
}

ParsedPortName PortName::Parse(const std::string& name) {
  const size_t schemeLength = SchemeLength(name);
  if (schemeLength == 0) {
    ParsedPortName parsed;
    if (name.empty()) {
      parsed.result = {OpenError::kNoSuchPort, "no port name given"};
      return parsed;
    }
    // The defaults already say kSerial and kNone, so only the path is filled in.
    parsed.address.device = DevicePath(name);
    return parsed;
  }
  const std::string scheme = Lower(name.substr(0, schemeLength));
  const std::string rest = name.substr(schemeLength + 3);
  if (scheme == "tcp" || scheme == "socket") return ParseHostPort(name, rest, PortKind::kTcp);
  if (scheme == "rfc2217") return ParseHostPort(name, rest, PortKind::kRfc2217);
  return Bad(name, "no such kind of port" + std::string(kForms));
}

}  // namespace zelvan
