// Where a small server listens, as a command line gives it: "[ADDRESS:]PORT".
// The address is numeric (IPv4, or IPv6 in brackets) or "localhost"; without
// one, the loopback address, so nothing is served beyond the machine unless
// asked. Port 0 lets the system choose a free one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvan {

struct ListenAddress {
  std::string host = "127.0.0.1";  // numeric
  uint16_t port = 0;

  // False, with `error` saying why in a clause ("the port must be ..."),
  // for anything else.
  static bool Parse(std::string_view text, ListenAddress& out, std::string& error);
  // "127.0.0.1:9464", "[::1]:9464".
  std::string Text() const;
};

}  // namespace zelvan
