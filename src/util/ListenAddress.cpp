/*
 * Converts between the command line's form of an address and a host and port. Parse checks the
 * host with inet_pton, so no name is ever looked up, and fills `out` only once both parts are
 * good. The host is stored without brackets, and Text puts them back.
 */
#include "util/ListenAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "util/NumberText.h"

namespace zelvan {
namespace {

bool IsV4(const std::string& host) {
  in_addr a{};
  return inet_pton(AF_INET, host.c_str(), &a) == 1;
}

bool IsV6(const std::string& host) {
  in6_addr a{};
  return inet_pton(AF_INET6, host.c_str(), &a) == 1;
}

}  // namespace

bool ListenAddress::Parse(std::string_view text, ListenAddress& out, std::string& error) {
  std::string host = "127.0.0.1";
  std::string_view port = text;
  // The last colon, as IPv6 has its own: "[::1]:9464" splits into "[::1]" and "9464". Without a
  // colon the whole text is the port.
  if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    std::string_view given = text.substr(0, colon);
    port = text.substr(colon + 1);
    const bool bracketed = given.size() >= 2 && given.front() == '[' && given.back() == ']';
    if (bracketed) given = given.substr(1, given.size() - 2);
    host = std::string(given);
    if (host == "localhost" && !bracketed) host = "127.0.0.1";
    const bool valid = bracketed ? IsV6(host) : IsV4(host);
    if (!valid) {
      error = "the address must be numeric (127.0.0.1, 0.0.0.0, [::1]) or localhost";
      return false;
    }
  }
  int64_t number = 0;
  if (NumberText::ReadWhole(port, 0, 65535, number) != NumberRead::kOk) {
    error = "the port must be decimal digits from 0 to 65535";
    return false;
  }
  out.host = host;
  out.port = static_cast<uint16_t>(number);
  return true;
}

std::string ListenAddress::Text() const {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace zelvan
