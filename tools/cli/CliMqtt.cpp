#include "CliMqtt.h"

#include <cstdio>

#include "JsonReport.h"
#include "console/PublishingStart.h"

namespace zelvan::cli {
namespace {

using std::chrono::milliseconds;

// A broker on the plant's network answers within this; a run that does not
// insist on the broker waits no longer before its first transaction.
constexpr milliseconds kStartWait{3000};

void Say(const std::string& sentence) {
  // One call, so a line from the publisher's thread is never split.
  std::fprintf(stderr, "zelvan-cli: %s\n", sentence.c_str());
}

}  // namespace

bool CliMqtt::Start(const MqttOptions& options, const std::string& portName,
                    const std::function<bool()>& stopped) {
  PublishingStartResult start = PublishingStart::Start(
      options, portName, {kStartWait, stopped}, [this](const MqttStatus& status, const MqttTarget&) { Told(status); });
  target_ = start.target;
  const MqttStatus& first = start.first;
  switch (start.end) {
    case PublishingStartEnd::kStarted: break;
    case PublishingStartEnd::kRefused: Say(start.error); return false;
    case PublishingStartEnd::kStopped: return false;  // the run ends by the signal, not by the broker
    case PublishingStartEnd::kBrokerNeeded:
      Say("the run needs the broker (--mqtt-required), but " + MqttProblemText(first, target_));
      return false;
  }
  const bool connected = first.state == MqttState::kConnected;
  saidConnected_ = connected;
  if (!connected && first.state != MqttState::kConnecting)
    Say("cannot publish yet: " + MqttProblemText(first, target_) +
        "; the run goes on and the broker is tried again with backoff");
  // A signal meanwhile: the command ends at once, nothing said.
  if (first.state == MqttState::kConnecting && !start.stopped)
    Say("cannot publish yet: " + MqttProblemText(first, target_) +
        "; the run goes on and publishes once it does");
  started_ = true;
  Told(start.publisher->Status());  // a change between the wait and now
  core_.Insights().AttachPublisher(std::move(start.publisher));
  return true;
}

// Only a change between connected and not is worth a line: a broker that
// stays away fails each retry again, in the same or another way.
void CliMqtt::Told(const MqttStatus& status) {
  if (!started_ || status.state == MqttState::kStopped) return;
  const bool connected = status.state == MqttState::kConnected;
  if (saidConnected_.exchange(connected) == connected) return;
  if (connected) {
    Say("publishing to the broker at " + MqttHostPort(target_) + " now");
    return;
  }
  Say("the connection to the broker at " + MqttHostPort(target_) + " broke" +
      (status.reason.empty() ? "" : " (" + status.reason + ")") +
      "; the records wait in the queue while it is tried again with backoff");
}

void CliMqtt::Finish() {
  if (core_.Insights().Publisher() == nullptr) return;
  // Records still on their way to the stream, such as the loss of the port
  // that ended the run, reach the publisher first.
  core_.Drain();
  const std::unique_ptr<Publishing> publisher = core_.Insights().DetachPublisher();
  if (!publisher) return;
  const MqttStatus before = publisher->Status();
  lastState_ = before.state;
  lastReason_ = before.reason;
  started_ = false;  // the stop's own changes are no news
  publisher->Stop();
  final_ = publisher->Status();
  finished_ = true;
}

void CliMqtt::PublishPlan(uint8_t address, std::string json) {
  if (Publishing* publisher = core_.Insights().Publisher())
    publisher->PublishPlan(address, std::move(json));
}

std::string CliMqtt::ReportJson() const {
  if (!finished_) return {};
  return std::string("{\"state\": \"") + MqttStateName(lastState_) +
         "\", \"reason\": " + JsonReport::Quote(lastReason_) +
         ", \"everConnected\": " + (final_.everConnected ? "true" : "false") +
         ", \"published\": " + std::to_string(final_.published) +
         ", \"dropped\": " + std::to_string(final_.dropped) + "}";
}

}  // namespace zelvan::cli
