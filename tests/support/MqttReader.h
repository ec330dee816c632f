// A subscriber for tests and the benchmark: libmosquitto on its own loop
// thread, subscribed to `PREFIX/#`, keeping every message it gets.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace zelvan::mqtt_test {

struct ReadMessage {
  std::string topic;
  std::string payload;
  bool retained = false;
};

class MqttReader {
 public:
  // Connects to 127.0.0.1:port and waits at most 5 s for the subscription.
  MqttReader(int port, const std::string& filter, const std::string& user = {},
             const std::string& password = {});
  ~MqttReader();
  MqttReader(const MqttReader&) = delete;
  MqttReader& operator=(const MqttReader&) = delete;

  bool Subscribed() const;
  std::vector<ReadMessage> Messages() const;
  // Waits at most `timeout` for `done` to hold over the messages so far.
  bool WaitFor(const std::function<bool(const std::vector<ReadMessage>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
  // Messages on `topic`, in order.
  std::vector<std::string> Payloads(const std::string& topic) const;
  size_t Count(const std::string& topic) const;

 private:
  static void OnConnect(mosquitto* mosq, void* self, int rc);
  static void OnSubscribe(mosquitto* mosq, void* self, int mid, int count, const int* granted);
  static void OnMessage(mosquitto* mosq, void* self, const ::mosquitto_message* message);

  std::string filter_;
  mosquitto* mosq_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool subscribed_ = false;
  std::vector<ReadMessage> messages_;
};

}  // namespace zelvan::mqtt_test
