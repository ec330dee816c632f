// Where to publish, from `mqtt://[USER[:PASSWORD]@]HOST[:PORT]/PREFIX` or
// `mqtts://...` (TLS). USER and PASSWORD may hold %XX escapes (a password
// with '@' or '/'). A password not in the URL comes from the environment,
// ZELVAN_MQTT_PASSWORD, so it stays out of process lists.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvan {

inline constexpr const char* kMqttPasswordVariable = "ZELVAN_MQTT_PASSWORD";
inline constexpr const char* kMqttDefaultPrefix = "zelvan";

struct MqttTarget {
  bool tls = false;
  std::string host;      // without brackets for an IPv6 address
  int port = 1883;       // 1883, or 8883 with TLS, unless given
  std::string user;      // empty: anonymous
  std::optional<std::string> password;
  std::string prefix = kMqttDefaultPrefix;  // topic levels, no leading or trailing '/'
  friend bool operator==(const MqttTarget&, const MqttTarget&) = default;
};

enum class MqttUrlError : uint8_t {
  kOk,
  kBadScheme,       // neither mqtt:// nor mqtts://
  kNoHost,
  kBadPort,         // not a number from 1 to 65535
  kBadEscape,       // a % not followed by two hex digits
  kPasswordNoUser,  // ":PASSWORD@" without a user
  kBadPrefix,       // holds a wildcard (+ or #) or a NUL
  kPrefixNotUtf8,   // a topic is UTF-8, or the broker drops the connection
};

struct MqttUrlResult {
  MqttUrlError error = MqttUrlError::kOk;
  MqttTarget target;
  bool ok() const { return error == MqttUrlError::kOk; }
};

class MqttUrl {
 public:
  // Reads one environment variable; nullopt when it is not set.
  using EnvRead = std::function<std::optional<std::string>(const char* name)>;

  static MqttUrlResult Parse(std::string_view url, const EnvRead& env);
  // The process environment.
  static std::optional<std::string> ProcessEnv(const char* name);
  // "--mqtt needs ...": what is wrong, for the command line and the window.
  static const char* ErrorText(MqttUrlError error);
};

}  // namespace zelvan
