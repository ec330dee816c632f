// The command-line options that switch publishing on, the same for
// zelvan-cli and the window program: one table names them, with their
// values and help, and both programs read them through this class.
#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "insight/mqtt/MqttMessage.h"
#include "insight/mqtt/MqttSettings.h"
#include "insight/mqtt/MqttStatus.h"
#include "insight/mqtt/MqttUrl.h"

namespace zelvan {

struct MqttOptionRow {
  const char* name;   // "--mqtt"
  const char* value;  // "URL"; nullptr for an option without a value
  const char* help;   // one English sentence, unwrapped
};

inline constexpr size_t kMqttQueueMin = 1;
inline constexpr size_t kMqttQueueMax = 1000000;

class MqttOptions {
 public:
  static std::span<const MqttOptionRow> Table();
  // The option of the table named `name` ("--mqtt-qos"); nullptr for any other.
  static const MqttOptionRow* Find(std::string_view name);
  // The table as a usage text's lines: "  --mqtt URL" padded to `column`, the
  // help wrapped at `width`.
  static std::string HelpText(size_t column, size_t width);

  // One option of the table with its value (empty for one without); false,
  // with `error` saying why, when the value is refused.
  bool Take(std::string_view name, std::string_view value, std::string& error);
  // Once every option is taken: the others need --mqtt, and --mqtt-ca an
  // mqtts:// URL.
  bool Check(std::string& error) const;

  bool Enabled() const { return !url.empty(); }
  // The publisher's settings for the line on the port named `portName` (a
  // name given with --name wins); the password comes from `env` when the URL
  // has none. False, with `error`, when the CA file cannot be read.
  bool Prepare(const std::string& portName, const MqttUrl::EnvRead& env, MqttSettings& out,
               std::string& error) const;

  std::string url;
  std::string name;
  std::string caFile;
  bool attempts = false;
  MqttQos qos;
  size_t queue = 10000;
  bool required = false;

 private:
  std::set<std::string, std::less<>> given_;
};

// What keeps the publisher from its broker, as one English clause naming the
// broker: "the broker host h.invalid is unknown". For stderr.
std::string MqttProblemText(const MqttStatus& status, const MqttTarget& target);
// HOST:PORT, with brackets for an IPv6 address.
std::string MqttHostPort(const MqttTarget& target);

}  // namespace zelvan
