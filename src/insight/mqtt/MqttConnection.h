// One broker connection through libmosquitto, driven entirely by the thread
// that owns it: connecting never blocks past name resolution, Service()
// reads and writes what the socket allows and returns at once, and the
// library's callbacks run inside these calls on that same thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include "insight/mqtt/MqttMessage.h"
#include "insight/mqtt/MqttStatus.h"
#include "insight/mqtt/MqttUrl.h"

struct mosquitto;

namespace zelvan {

struct MqttOutcome {
  MqttState state = MqttState::kConnecting;
  std::string reason;
};

class MqttConnection {
 public:
  // `caFile` replaces the system's CA store for mqtts://; `will` is sent by
  // the broker when the connection ends without a goodbye.
  MqttConnection(const MqttTarget& target, const std::string& caFile, const MqttMessage& will,
                 int keepaliveSeconds);
  ~MqttConnection();
  MqttConnection(const MqttConnection&) = delete;
  MqttConnection& operator=(const MqttConnection&) = delete;

  // Starts an attempt: kConnecting while it is under way, or why it failed.
  MqttOutcome Connect();
  // kConnecting, kConnected, or why the attempt or the connection failed.
  MqttOutcome Service();
  // Hands a message to the connection; false when it is not connected.
  bool Publish(const MqttMessage& message);
  // A goodbye: the broker forgets the last will.
  void Disconnect();
  // While held, what is published waits in the socket to leave in as few
  // segments as it fits (TCP_CORK); messages stay one each, only the
  // packets carrying them are fewer. Released, it all leaves at once.
  void Hold(bool held);

  // Handed over and not yet written (QoS 0) or acknowledged (QoS 1 and 2).
  size_t Unconfirmed() const { return unconfirmed0_.size() + unconfirmed1_.size(); }
  bool WantsWrite() const;
  // Until the broker has sent something or `timeout` has passed: the
  // library's own wait ends at once, its wake-up pipe being always full.
  void WaitForBroker(std::chrono::milliseconds timeout) const;
  // QoS 0 messages that were still unwritten when the connection broke.
  uint64_t TakeLost();

 private:
  static void OnConnect(mosquitto* mosq, void* self, int rc);
  static void OnDisconnect(mosquitto* mosq, void* self, int rc);
  static void OnPublish(mosquitto* mosq, void* self, int mid);
  MqttOutcome Failure(int rc, int error) const;
  void Broken();

  MqttTarget target_;
  int keepaliveSeconds_;
  mosquitto* mosq_ = nullptr;
  MqttOutcome setupFailure_;  // kConnecting when the setup went well
  bool connected_ = false;
  int connackCode_ = -1;      // of the broker's answer to the last attempt
  // Message ids handed over and not yet confirmed, by QoS 0 and above.
  std::set<int> unconfirmed0_;
  std::set<int> unconfirmed1_;
  bool publishing_ = false;  // within mosquitto_publish, which may write and confirm at once
  bool writtenAtOnce_ = false;
  uint64_t lost_ = 0;
};

}  // namespace zelvan
