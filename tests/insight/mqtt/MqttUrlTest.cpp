#include <gtest/gtest.h>

#include "insight/mqtt/MqttUrl.h"

namespace zelvan {
namespace {

MqttUrl::EnvRead Env(std::optional<std::string> password) {
  return [password](const char* name) -> std::optional<std::string> {
    if (std::string(name) != kMqttPasswordVariable) return std::nullopt;
    return password;
  };
}

struct GoodCase {
  const char* url;
  std::optional<std::string> env;
  MqttTarget expected;
};

TEST(MqttUrl, ReadsSchemeUserHostPortAndPrefix) {
  const std::optional<std::string> none;
  const GoodCase cases[] = {
      {"mqtt://broker.local/plant/hall1", none, {false, "broker.local", 1883, "", none, "plant/hall1"}},
      {"mqtts://broker:9999/x", none, {true, "broker", 9999, "", none, "x"}},
      {"mqtts://broker", none, {true, "broker", 8883, "", none, "zelvan"}},
      {"mqtt://broker/", none, {false, "broker", 1883, "", none, "zelvan"}},
      {"mqtt://h/z/", none, {false, "h", 1883, "", none, "z"}},
      {"mqtt://alice:s%40c%2Fret@10.0.0.5:1884/z", none, {false, "10.0.0.5", 1884, "alice", "s@c/ret", "z"}},
      {"mqtt://alice:@h/z", none, {false, "h", 1883, "alice", "", "z"}},
      {"mqtt://[::1]:1884/z", none, {false, "::1", 1884, "", none, "z"}},
      {"mqtt://[fe80::2]/z", none, {false, "fe80::2", 1883, "", none, "z"}},
      // The environment's password serves a user without one in the URL...
      {"mqtt://alice@h/z", "envpw", {false, "h", 1883, "alice", "envpw", "z"}},
      {"mqtt://alice@h/z", none, {false, "h", 1883, "alice", none, "z"}},
      // ...but never replaces one given, nor makes an anonymous client log in.
      {"mqtt://alice:url@h/z", "envpw", {false, "h", 1883, "alice", "url", "z"}},
      {"mqtt://h/z", "envpw", {false, "h", 1883, "", none, "z"}},
  };
  for (const GoodCase& c : cases) {
    const MqttUrlResult result = MqttUrl::Parse(c.url, Env(c.env));
    EXPECT_EQ(result.error, MqttUrlError::kOk) << c.url;
    EXPECT_EQ(result.target, c.expected) << c.url;
  }
}

TEST(MqttUrl, NamesWhatIsWrongWithABadUrl) {
  const std::pair<const char*, MqttUrlError> cases[] = {
      {"http://h/z", MqttUrlError::kBadScheme},      {"h:1883/z", MqttUrlError::kBadScheme},
      {"", MqttUrlError::kBadScheme},                {"MQTT://h/z", MqttUrlError::kBadScheme},
      {"mqtt:///z", MqttUrlError::kNoHost},          {"mqtt://", MqttUrlError::kNoHost},
      {"mqtt://alice@/z", MqttUrlError::kNoHost},    {"mqtt://[::1/z", MqttUrlError::kNoHost},
      {"mqtt://h:0/z", MqttUrlError::kBadPort},      {"mqtt://h:65536/z", MqttUrlError::kBadPort},
      {"mqtt://h:/z", MqttUrlError::kBadPort},       {"mqtt://h:12a/z", MqttUrlError::kBadPort},
      {"mqtt://h:-1/z", MqttUrlError::kBadPort},     {"mqtt://[::1]x/z", MqttUrlError::kBadPort},
      {"mqtt://a:%4@h/z", MqttUrlError::kBadEscape}, {"mqtt://a%zz@h/z", MqttUrlError::kBadEscape},
      {"mqtt://:pw@h/z", MqttUrlError::kPasswordNoUser},
      {"mqtt://h/z/#", MqttUrlError::kBadPrefix},    {"mqtt://h/+/x", MqttUrlError::kBadPrefix},
  };
  for (const auto& [url, error] : cases) {
    const MqttUrlResult result = MqttUrl::Parse(url, Env("pw"));
    EXPECT_EQ(result.error, error) << url;
    EXPECT_NE(std::string(MqttUrl::ErrorText(error)), "") << url;
  }
}

}  // namespace
}  // namespace zelvan
