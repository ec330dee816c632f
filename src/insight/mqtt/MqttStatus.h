// How the publisher stands with its broker, as a snapshot any thread may
// take. A failure state names why the last attempt failed; the publisher
// keeps trying with backoff in every one of them.
#pragma once

#include <cstdint>
#include <string>

namespace zelvan {

enum class MqttState : uint8_t {
  kConnecting,     // the first attempt is under way
  kConnected,
  kUnreachable,    // no broker answered in time, or the connection broke
  kUnknownHost,    // the host name does not resolve
  kRefused,        // nothing accepts connections at that host and port
  kAuthFailed,     // the broker refused the user name or password
  kBrokerRefused,  // the broker refused the connection for another reason
  kTlsFailed,      // the TLS handshake or the CA file failed
  kStopped,
};

struct MqttStatus {
  MqttState state = MqttState::kConnecting;
  std::string reason;          // the system's or the broker's words for a failure
  bool everConnected = false;  // "unreachable at start" is a warning until this turns true
  uint32_t connectAttempts = 0;
  uint64_t published = 0;      // messages handed to the broker connection
  uint64_t dropped = 0;        // a full queue's oldest, or unsent when the broker went away
  uint64_t queued = 0;         // records waiting for the broker
};

// "connected", "authentication failed", ...: for the command line's
// stderr and the window's status line.
const char* MqttStateText(MqttState state);
// The state's words with the reason: "unknown broker host (Lookup error.)".
std::string MqttStatusText(const MqttStatus& status);
// "connected", "auth_failed", ...: one word per state for reports that
// programs read.
const char* MqttStateName(MqttState state);
// A failure state: not kConnecting, kConnected or kStopped.
bool MqttFailed(MqttState state);

}  // namespace zelvan
