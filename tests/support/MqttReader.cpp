/*
 * Collects MQTT messages on libmosquitto's thread for a test to inspect from its own. The
 * constructor connects, OnConnect then subscribes, and OnSubscribe wakes the constructor, which
 * has been waiting for it. Messages arriving later are appended by OnMessage and wake WaitFor. One
 * mutex guards the subscribed flag and the message list, and the condition variable announces a
 * change to either.
 */
#include "support/MqttReader.h"

#include <mosquitto.h>

namespace zelvan::mqtt_test {

MqttReader::MqttReader(int port, const std::string& filter, const std::string& user,
                       const std::string& password)
    : filter_(filter) {
  mosquitto_lib_init();
  // A null id with a clean session lets the library choose the id. Passing this makes it the self
  // argument of the callbacks.
  mosq_ = mosquitto_new(nullptr, true, this);
  mosquitto_connect_callback_set(mosq_, &MqttReader::OnConnect);
  mosquitto_subscribe_callback_set(mosq_, &MqttReader::OnSubscribe);
  mosquitto_message_callback_set(mosq_, &MqttReader::OnMessage);
  if (!user.empty()) mosquitto_username_pw_set(mosq_, user.c_str(), password.c_str());
  // Without a connection no loop thread starts, and Subscribed() stays false for the test to
  // check.
  if (mosquitto_connect(mosq_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) return;
  mosquitto_loop_start(mosq_);
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(5), [this] { return subscribed_; });
}

MqttReader::~MqttReader() {
  mosquitto_disconnect(mosq_);
  // The loop thread must end before the handle is destroyed and the members go, since its
  // callbacks use both.
  mosquitto_loop_stop(mosq_, true);
  mosquitto_destroy(mosq_);
}

bool MqttReader::Subscribed() const {
  std::lock_guard lock(mutex_);
  return subscribed_;
}

std::vector<ReadMessage> MqttReader::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

// done sees the whole list, so messages that came before the call count. It runs with mutex_ held
// and must not call Messages(), Payloads() or Count(), which would lock it again.
bool MqttReader::WaitFor(const std::function<bool(const std::vector<ReadMessage>&)>& done,
                         std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(messages_); });
}

std::vector<std::string> MqttReader::Payloads(const std::string& topic) const {
  std::vector<std::string> payloads;
  for (const ReadMessage& m : Messages())
    if (m.topic == topic) payloads.push_back(m.payload);
  return payloads;
}

size_t MqttReader::Count(const std::string& topic) const { return Payloads(topic).size(); }

void MqttReader::OnConnect(mosquitto* mosq, void* self, int rc) {
  // Subscribing here rather than once after connecting means a reconnect subscribes again, which a
  // clean session needs.
  if (rc == 0) mosquitto_subscribe(mosq, nullptr, static_cast<MqttReader*>(self)->filter_.c_str(), 1);
}

void MqttReader::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
  auto* reader = static_cast<MqttReader*>(self);
  {
    std::lock_guard lock(reader->mutex_);
    reader->subscribed_ = true;
  }
  reader->changed_.notify_all();
}

void MqttReader::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto* reader = static_cast<MqttReader*>(self);
  {
    std::lock_guard lock(reader->mutex_);
    // The library frees the message after the callback, so topic and payload are copied. The
    // payload is taken by length, as it has no promised terminator.
    reader->messages_.push_back(
        {message->topic,
         std::string(static_cast<const char*>(message->payload),
                     static_cast<size_t>(message->payloadlen)),
         message->retain});
  }
  reader->changed_.notify_all();
}

}  // namespace zelvan::mqtt_test
