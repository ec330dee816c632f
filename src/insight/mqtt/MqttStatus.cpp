/*
 * Maps a publisher state to fixed English text in two forms, a phrase for people and a single word
 * for programs, and can add the reason of a failure to the phrase. The functions keep no state and
 * take no lock, so a status should be passed in as a copy already taken.
 */
#include "insight/mqtt/MqttStatus.h"

namespace zelvan {

const char* MqttStateText(MqttState state) {
  switch (state) {
    case MqttState::kConnecting: return "connecting to the broker";
    case MqttState::kConnected: return "connected to the broker";
    case MqttState::kUnreachable: return "broker unreachable, trying again";
    case MqttState::kUnknownHost: return "unknown broker host, trying again";
    case MqttState::kRefused: return "broker refused the connection, trying again";
    case MqttState::kAuthFailed: return "broker refused the user name or password, trying again";
    case MqttState::kBrokerRefused: return "broker refused the client, trying again";
    case MqttState::kTlsFailed: return "TLS with the broker failed, trying again";
    case MqttState::kStopped: return "publishing stopped";
  }
  return "";
}

const char* MqttStateName(MqttState state) {
  switch (state) {
    case MqttState::kConnecting: return "connecting";
    case MqttState::kConnected: return "connected";
    case MqttState::kUnreachable: return "unreachable";
    case MqttState::kUnknownHost: return "unknown_host";
    case MqttState::kRefused: return "refused";
    case MqttState::kAuthFailed: return "auth_failed";
    case MqttState::kBrokerRefused: return "broker_refused";
    case MqttState::kTlsFailed: return "tls_failed";
    case MqttState::kStopped: return "stopped";
  }
  return "";
}

std::string MqttStatusText(const MqttStatus& status) {
  std::string text = MqttStateText(status.state);
  // The reason is added for failure states only: one still set while connected is not printed.
  if (!status.reason.empty() && MqttFailed(status.state)) text += " (" + status.reason + ")";
  return text;
}

// Failure is defined by exclusion, so a state added to the enum counts as a failure, and shows its
// reason, until it is named here.
bool MqttFailed(MqttState state) {
  return state != MqttState::kConnecting && state != MqttState::kConnected &&
         state != MqttState::kStopped;
}

}  // namespace zelvan
