#include "CliMqtt.h"

#include <cstdio>

#include "JsonReport.h"

namespace zelvan::cli {
namespace {

using std::chrono::milliseconds;

// A broker on the plant's network answers within this; a run that does not
// insist on the broker waits no longer before its first transaction.
constexpr milliseconds kStartWait{3000};
// How often that wait looks for a signal.
constexpr milliseconds kStopLook{100};

void Say(const std::string& sentence) {
  // One call, so a line from the publisher's thread is never split.
  std::fprintf(stderr, "zelvan-cli: %s\n", sentence.c_str());
}

}  // namespace

bool CliMqtt::Start(const MqttOptions& options, const std::string& portName,
                    const std::function<bool()>& stopped) {
  MqttSettings settings;
  std::string error;
  if (!options.Prepare(portName, MqttUrl::ProcessEnv, settings, error)) {
    Say(error);
    return false;
  }
  target_ = settings.target;
  settings.stateChanged = [this](const MqttStatus& status) { Told(status); };
  auto publisher = std::make_unique<MqttPublisher>(settings);
  // --mqtt-required waits for the first attempt's end, whatever it takes.
  const milliseconds wait =
      options.required ? settings.connectTimeout + milliseconds(1000) : kStartWait;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  MqttStatus first = publisher->Status();
  // A signal meanwhile: the command ends at once, nothing sent.
  while (first.state == MqttState::kConnecting && std::chrono::steady_clock::now() < deadline &&
         !stopped())
    first = publisher->WaitForFirstOutcome(kStopLook);
  const bool connected = first.state == MqttState::kConnected;
  // A signal cut the wait short: the run ends by it, not by the broker.
  if (!connected && options.required && first.state == MqttState::kConnecting && stopped())
    return false;
  if (!connected && options.required) {
    Say("the run needs the broker (--mqtt-required), but " + MqttProblemText(first, target_));
    return false;
  }
  saidConnected_ = connected;
  if (!connected && first.state != MqttState::kConnecting)
    Say("cannot publish yet: " + MqttProblemText(first, target_) +
        "; the run goes on and the broker is tried again with backoff");
  if (first.state == MqttState::kConnecting && !stopped())
    Say("cannot publish yet: " + MqttProblemText(first, target_) +
        "; the run goes on and publishes once it does");
  started_ = true;
  Told(publisher->Status());  // a change between the wait and now
  core_.Insights().AttachPublisher(std::move(publisher));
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
  const std::unique_ptr<MqttPublisher> publisher = core_.Insights().DetachPublisher();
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
  if (MqttPublisher* publisher = core_.Insights().Publisher())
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
