/*
 * Reads the publishing options of a command line and makes the publisher's settings from them.
 * Take judges each option's value by itself as it comes; Check looks at how the options fit
 * together, so it has to follow the last Take; Prepare then fills the settings for one port. A
 * static table supplies the help text and the lookup by name. The functions at the end word the
 * broker's address and state for people.
 */
#include "insight/mqtt/MqttOptions.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/HelpText.h"
#include "util/NumberText.h"
#include "util/Utf8Text.h"

namespace zelvan {

namespace {

// Each name here needs its branch in Take, which accepts a name it has no branch for and does
// nothing with it. The defaults and limits in the help are plain text, to be changed together with
// the header's values.
constexpr MqttOptionRow kTable[] = {
    {"--mqtt", "URL",
     "publish values, alarms and statistics to an MQTT broker: "
     "mqtt://[USER[:PASSWORD]@]HOST[:PORT]/PREFIX, or mqtts://... for TLS; a password not in the "
     "URL is read from ZELVAN_MQTT_PASSWORD"},
    {"--name", "NAME", "the line's name in the topics (default: the port's name as given, without /dev/)"},
    {"--mqtt-ca", "FILE",
     "with mqtts://, trust the CA certificates in FILE instead of the system's"},
    {"--mqtt-attempts", nullptr, "publish every attempt as well, on PREFIX/LINE/ADDRESS/attempts"},
    {"--mqtt-qos", "DATA[,EVENTS]",
     "the QoS (0, 1 or 2) of values, attempts and statistics, and of alarms and status "
     "(default 0,1)"},
    {"--mqtt-queue", "N",
     "records kept while the broker is away, the oldest values dropped first when full "
     "(1 to 1000000, default 10000)"},
    {"--mqtt-required", nullptr,
     "exit with status 2, before anything is sent, when the broker cannot be reached at the "
     "start"},
};

// What was typed, in a message: printable ASCII as it is, the rest escaped.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, so that a byte such as 0xE9 prints as \xE9; a negative char would be widened to
    // eight hex digits. A tab becomes \x09 and a quote \x22.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out + "\"";
}

// Exactly one digit: "12" and "" fail on their length, and `qos` is then left as it was.
bool ReadQos(std::string_view text, int& qos) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '2') return false;
  qos = text[0] - '0';
  return true;
}

}  // namespace

std::span<const MqttOptionRow> MqttOptions::Table() { return kTable; }

// The pointer is into the static table, so it stays valid and is not the caller's to free.
const MqttOptionRow* MqttOptions::Find(std::string_view name) {
  for (const MqttOptionRow& entry : kTable)
    if (name == entry.name) return &entry;
  return nullptr;
}

std::string MqttOptions::HelpText(size_t column, size_t width) {
  std::string text;
  for (const MqttOptionRow& entry : kTable) {
    std::string head = entry.name;
    if (entry.value != nullptr) head += std::string(" ") + entry.value;
    text += HelpLines(head, entry.help, column, width);
  }
  return text;
}

bool MqttOptions::Take(std::string_view option, std::string_view value, std::string& error) {
  // Kept apart from the fields, because a value equal to the default, such as --mqtt-qos 0,1,
  // leaves no trace in them for Check to find.
  given_.emplace(option);
  if (option == "--mqtt") {
    // Parsed here only to refuse a bad URL early. The text is what is kept, and Prepare parses it
    // again with the environment at hand.
    const MqttUrlResult result = MqttUrl::Parse(value, nullptr);
    if (!result.ok()) {
      error = MqttUrl::ErrorText(result.error);
      return false;
    }
    url = std::string(value);
  } else if (option == "--name") {
    if (value.empty()) error = "--name needs a name for the line";
    else if (!IsUtf8(value))
      error = "--name needs valid UTF-8, as every MQTT topic is; " + Quoted(value) + " is not";
    name = std::string(value);
  } else if (option == "--mqtt-ca") {
    if (value.empty()) error = "--mqtt-ca needs a file";
    caFile = std::string(value);
  } else if (option == "--mqtt-qos") {
    // Without a comma, substr takes the whole text and the events keep their default: "1" gives 1
    // and 1, "1,2" gives 1 and 2. "1," is refused for its empty second part. Reading into a fresh
    // MqttQos means a repeated option starts from the defaults, not from the earlier one.
    const size_t comma = value.find(',');
    MqttQos read;
    if (!ReadQos(value.substr(0, comma), read.data) ||
        (comma != std::string_view::npos && !ReadQos(value.substr(comma + 1), read.events)))
      error = "--mqtt-qos needs DATA or DATA,EVENTS, each 0, 1 or 2, such as 0 or 1,2; " +
              Quoted(value) + " is not";
    qos = read;
  } else if (option == "--mqtt-queue") {
    int64_t n = 0;
    if (NumberText::ReadWhole(value, kMqttQueueMin, kMqttQueueMax, n) != NumberRead::kOk)
      error = "--mqtt-queue needs a number of records from 1 to 1000000; " + Quoted(value) +
              " is not";
    queue = static_cast<size_t>(n);
  } else if (option == "--mqtt-attempts") {
    attempts = true;
  } else if (option == "--mqtt-required") {
    required = true;
  }
  // The result rests on `error` alone, so the caller must pass it in empty; text left from before
  // would make a good value look refused.
  return error.empty();
}

bool MqttOptions::Check(std::string& error) const {
  if (url.empty()) {
    // The option named is the first in the table's order, not the first typed: --mqtt-required
    // before --mqtt-attempts still complains of --mqtt-attempts.
    for (const MqttOptionRow& entry : kTable) {
      if (!given_.contains(entry.name)) continue;
      error = std::string(entry.name) + " needs --mqtt URL";
      return false;
    }
    return true;
  }
  if (!caFile.empty() && !url.starts_with("mqtts://")) {
    error = "--mqtt-ca needs an mqtts:// URL";
    return false;
  }
  return true;
}

bool MqttOptions::Prepare(const std::string& portName, const MqttUrl::EnvRead& env,
                          MqttSettings& out, std::string& error) const {
  // Tested now, so that an unreadable file is reported before a publisher is started; what the
  // file holds is not looked at.
  if (!caFile.empty() && access(caFile.c_str(), R_OK) != 0) {
    error = "cannot read the CA file " + caFile + ": " + std::strerror(errno);
    return false;
  }
  // The parse error is not looked at here, which relies on Take having accepted this URL: call
  // only when Enabled(). `required` is not passed on, so acting on it is left to the caller.
  out.target = MqttUrl::Parse(url, env).target;
  out.line = name.empty() ? portName : name;
  out.caFile = caFile;
  out.attempts = attempts;
  out.qos = qos;
  out.queueCapacity = queue;
  return true;
}

std::string MqttHostPort(const MqttTarget& target) {
  // A colon in the host can only mean an IPv6 address here, since the port is held apart: "::1"
  // with port 1883 becomes "[::1]:1883".
  const bool v6 = target.host.find(':') != std::string::npos;
  return (v6 ? "[" + target.host + "]" : target.host) + ":" + std::to_string(target.port);
}

std::string MqttProblemText(const MqttStatus& status, const MqttTarget& target) {
  const std::string at = MqttHostPort(target);
  // The reason follows in brackets only when there is one, and only for the failures that add it.
  // An unknown host is named without its port, which plays no part in the lookup.
  const std::string why = status.reason.empty() ? "" : " (" + status.reason + ")";
  switch (status.state) {
    case MqttState::kConnecting: return "the broker at " + at + " has not answered yet";
    case MqttState::kConnected: return "the broker at " + at + " is connected";
    case MqttState::kUnreachable: return "no broker answered at " + at + why;
    case MqttState::kUnknownHost: return "the broker host " + target.host + " is unknown";
    case MqttState::kRefused: return "nothing accepts connections at " + at + why;
    case MqttState::kAuthFailed:
      return "the broker at " + at + " refused the user name or password" + why;
    case MqttState::kBrokerRefused: return "the broker at " + at + " refused the connection" + why;
    case MqttState::kTlsFailed: return "TLS with the broker at " + at + " failed" + why;
    case MqttState::kStopped: return "publishing to " + at + " has stopped";
  }
  return {};
}

}  // namespace zelvan
