// How a run starts to publish, as the window and the CLI both start it:
// each way a start can end, against a real mosquitto, a port nothing
// listens on, and a listener that accepts and never answers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "console/PublishingStart.h"
#include "support/BrokerProcess.h"

namespace zelvan {
namespace {

using namespace std::chrono_literals;

// A TCP listener on loopback that takes connections into its backlog and
// never says a word: a broker that does not answer.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      return;
    port_ = ntohs(at.sin_port);
  }
  ~SilentListener() {
    if (fd_ >= 0) close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

MqttOptions Options(const std::string& url, bool required) {
  MqttOptions options;
  options.url = url;
  options.name = "L";
  options.required = required;
  return options;
}

struct Case {
  const char* name;
  std::string url;
  bool required;
  bool stopped;  // a stop already asked when the start waits
  PublishingStartEnd end;
  MqttState first;
};

TEST(PublishingStart, EachWayAStartEndsIsToldWithTheFirstOutcome) {
  mqtt_test::BrokerProcess broker;
  ASSERT_TRUE(broker.Running()) << broker.Log();
  SilentListener silent;
  ASSERT_GT(silent.Port(), 0);
  const std::string nobody = "mqtt://127.0.0.1:" + std::to_string(mqtt_test::FreeLoopbackPort()) + "/z";
  const std::string mute = "mqtt://127.0.0.1:" + std::to_string(silent.Port()) + "/z";
  const Case cases[] = {
      {"required, reached", broker.Url("z"), true, false, PublishingStartEnd::kStarted, MqttState::kConnected},
      {"required, refused", nobody, true, false, PublishingStartEnd::kBrokerNeeded, MqttState::kRefused},
      {"required, silent, a stop", mute, true, true, PublishingStartEnd::kStopped, MqttState::kConnecting},
      {"not required, refused", nobody, false, false, PublishingStartEnd::kStarted, MqttState::kRefused},
      {"not required, silent, a stop", mute, false, true, PublishingStartEnd::kStarted,
       MqttState::kConnecting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> told{0};
    PublishingStartResult start = PublishingStart::Start(
        Options(c.url, c.required), "/dev/ttyS9", {3s, [&c] { return c.stopped; }},
        [&told](const MqttStatus&, const MqttTarget&) { ++told; });
    EXPECT_EQ(start.end, c.end);
    EXPECT_EQ(start.first.state, c.first) << MqttStatusText(start.first);
    EXPECT_EQ(start.stopped, c.stopped);
    EXPECT_EQ(start.publisher != nullptr, c.end == PublishingStartEnd::kStarted);
    EXPECT_EQ(start.where, start.target.host + ":" + std::to_string(start.target.port) + " z/L/#");
    if (start.publisher) start.publisher->Stop();  // its thread has told all it will
    if (c.first != MqttState::kConnecting) {
      EXPECT_GT(told.load(), 0) << "the state's changes reach the caller";
    }
  }
}

TEST(PublishingStart, OptionsThatCannotBeUsedStartNothing) {
  MqttOptions options = Options("mqtts://127.0.0.1:1/z", true);
  options.caFile = "/nonexistent/ca.crt";
  const PublishingStartResult start = PublishingStart::Start(options, "/dev/ttyS9", {}, nullptr);
  EXPECT_EQ(start.end, PublishingStartEnd::kRefused);
  EXPECT_NE(start.error.find("/nonexistent/ca.crt"), std::string::npos) << start.error;
  EXPECT_EQ(start.publisher, nullptr);
}

}  // namespace
}  // namespace zelvan
