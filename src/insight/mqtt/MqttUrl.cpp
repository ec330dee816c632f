/*
 * Cuts a broker URL from left to right into a target: the scheme, then what stands before the
 * first '/', split into user info and host with port, then the topic prefix. Each step runs only
 * while the ones before it succeeded, so the caller gets the first error, with a target that may
 * be partly filled. The environment is asked for a password last, and only when the URL names a
 * user without one.
 */
#include "insight/mqtt/MqttUrl.h"

#include <cstdlib>

#include "util/HexText.h"
#include "util/Utf8Text.h"

namespace zelvan {

namespace {

// Decodes "p%40ss" to "p@ss". When it returns false, `out` holds the part decoded so far.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: in "a%4" the % is at 1 and 1 + 2 reaches the size 3,
    // so it fails.
    if (i + 2 >= text.size()) return false;
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// The first colon divides user from password, so a password may hold plain colons while a user
// name needs %3A. "u:" sets an empty password, which differs from "u" with none: only the latter
// lets the environment supply it.
MqttUrlError ParseUserInfo(std::string_view info, MqttTarget& target) {
  const size_t colon = info.find(':');
  std::string password;
  if (!Unescape(info.substr(0, colon), target.user)) return MqttUrlError::kBadEscape;
  if (colon != std::string_view::npos) {
    if (!Unescape(info.substr(colon + 1), password)) return MqttUrlError::kBadEscape;
    target.password = password;
  }
  if (target.user.empty() && target.password) return MqttUrlError::kPasswordNoUser;
  return MqttUrlError::kOk;
}

// At most five digits keep the value at 99999 or less, so the int cannot overflow before the range
// check. `port` is written only on success.
MqttUrlError ParsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return MqttUrlError::kBadPort;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return MqttUrlError::kBadPort;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return MqttUrlError::kBadPort;
  port = value;
  return MqttUrlError::kOk;
}

// HOST, HOST:PORT, [V6] or [V6]:PORT.
MqttUrlError ParseHostPort(std::string_view text, MqttTarget& target) {
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return MqttUrlError::kNoHost;
    // "[::1]:1884" has its bracket at 4, giving the host "::1" and leaving ":1884" for the port.
    target.host = std::string(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return MqttUrlError::kBadPort;
    if (!rest.empty()) port = rest.substr(1);
    if (!rest.empty() && port.empty()) return MqttUrlError::kBadPort;
  } else {
    // An IPv6 address needs its brackets: a bare "fe80::1" would be cut at the last colon into
    // host "fe80:" and port 1.
    const size_t colon = text.rfind(':');
    target.host = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = text.substr(colon + 1);
      if (port.empty()) return MqttUrlError::kBadPort;
    }
  }
  if (target.host.empty()) return MqttUrlError::kNoHost;
  // Without a port in the text, the scheme's default stays in the target.
  return port.empty() ? MqttUrlError::kOk : ParsePort(port, target.port);
}

// "/plant/a//" becomes "plant/a", and slashes between levels are kept. A lone "/" leaves nothing,
// so the default prefix stays.
MqttUrlError ParsePrefix(std::string_view text, MqttTarget& target) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  // The length 3 is given because a view made from the literal alone would end before the NUL.
  if (text.find_first_of(std::string_view("+#\0", 3)) != std::string_view::npos)
    return MqttUrlError::kBadPrefix;
  if (!IsUtf8(text)) return MqttUrlError::kPrefixNotUtf8;
  if (!text.empty()) target.prefix = std::string(text);
  return MqttUrlError::kOk;
}

}  // namespace

MqttUrlResult MqttUrl::Parse(std::string_view url, const EnvRead& env) {
  MqttUrlResult result;
  MqttTarget& target = result.target;
  if (url.starts_with("mqtts://")) {
    target.tls = true;
    target.port = 8883;
    url.remove_prefix(8);
  } else if (url.starts_with("mqtt://")) {
    url.remove_prefix(7);
  } else {
    result.error = MqttUrlError::kBadScheme;
    return result;
  }
  const size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  // The last '@' ends the user info, so "u:p@ss@host" still gives the password "p@ss". A plain '/'
  // in a password would end the authority early and has to be written %2F.
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    result.error = ParseUserInfo(authority.substr(0, at), target);
    authority.remove_prefix(at + 1);
  }
  if (result.ok()) result.error = ParseHostPort(authority, target);
  if (result.ok() && slash != std::string_view::npos)
    result.error = ParsePrefix(url.substr(slash), target);
  if (result.ok() && !target.user.empty() && !target.password && env)
    target.password = env(kMqttPasswordVariable);
  return result;
}

// A variable set to nothing gives an empty string, not nullopt. The value is copied because a
// later change to the environment may invalidate getenv's pointer.
std::optional<std::string> MqttUrl::ProcessEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

const char* MqttUrl::ErrorText(MqttUrlError error) {
  switch (error) {
    case MqttUrlError::kOk: return "";
    case MqttUrlError::kBadScheme:
      return "--mqtt needs a URL as mqtt://[USER[:PASSWORD]@]HOST[:PORT]/PREFIX or mqtts://...";
    case MqttUrlError::kNoHost: return "--mqtt needs a broker host after mqtt://";
    case MqttUrlError::kBadPort: return "--mqtt needs a broker port from 1 to 65535";
    case MqttUrlError::kBadEscape:
      return "--mqtt: a % in the user or password must be followed by two hex digits";
    case MqttUrlError::kPasswordNoUser: return "--mqtt: a password needs a user name before it";
    case MqttUrlError::kBadPrefix:
      return "--mqtt: the topic prefix must not hold the wildcards + or #";
    case MqttUrlError::kPrefixNotUtf8:
      return "--mqtt: the topic prefix is not valid UTF-8, which every MQTT topic must be";
  }
  return "";
}

}  // namespace zelvan
