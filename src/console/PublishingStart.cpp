#include "console/PublishingStart.h"

#include "insight/mqtt/MqttMessages.h"

namespace zelvan {

namespace {

using std::chrono::milliseconds;

// How often a wait that watches for a stop looks.
constexpr milliseconds kStopLook{100};

// Until the first attempt has an outcome, `wait` has passed, or a stop.
MqttStatus FirstOutcome(const Publishing& publisher, milliseconds wait,
                        const std::function<bool()>& stopped) {
  if (!stopped) return wait.count() > 0 ? publisher.WaitForFirstOutcome(wait) : publisher.Status();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  MqttStatus first = publisher.Status();
  while (first.state == MqttState::kConnecting && std::chrono::steady_clock::now() < deadline &&
         !stopped())
    first = publisher.WaitForFirstOutcome(kStopLook);
  return first;
}

}  // namespace

PublishingStartResult PublishingStart::Start(const MqttOptions& options, const std::string& portName,
                                             const Wait& wait, Told told) {
  PublishingStartResult result;
  MqttSettings settings;
  if (!options.Prepare(portName, MqttUrl::ProcessEnv, settings, result.error)) return result;
  result.target = settings.target;
  result.where = MqttHostPort(settings.target) + " " + settings.target.prefix + "/" +
                 MqttMessages::LineLevel(settings.line) + "/#";
  if (told)
    settings.stateChanged = [told = std::move(told), target = settings.target](const MqttStatus& status) {
      told(status, target);
    };
  const milliseconds limit =
      options.required ? settings.connectTimeout + milliseconds(1000) : wait.unrequired;
  auto publisher = std::make_unique<Publishing>(std::move(settings));
  result.first = FirstOutcome(*publisher, limit, wait.stopped);
  result.stopped = wait.stopped && wait.stopped();
  if (options.required && result.first.state != MqttState::kConnected) {
    // A stop cut the wait short: the run ends by it, not by the broker.
    const bool cut = result.first.state == MqttState::kConnecting && result.stopped;
    result.end = cut ? PublishingStartEnd::kStopped : PublishingStartEnd::kBrokerNeeded;
    return result;
  }
  result.end = PublishingStartEnd::kStarted;
  result.publisher = std::move(publisher);
  return result;
}

}  // namespace zelvan
