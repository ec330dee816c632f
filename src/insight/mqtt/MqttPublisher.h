// Publishes a line's records to an MQTT broker. An attempt subscriber: the
// line worker's calls only queue the record (with the alarm changes it
// brought) and return; a thread of the publisher's own connects, formats and sends,
// and retries a broker that is down or goes away with backoff, so the
// line's timing is the same with the broker up, slow or down.
//
// A full queue drops its oldest values and attempts first, counted; alarm
// changes and status changes are kept. What was dropped is reported in the
// status snapshot and in the next stats message. The per-command figures of
// the stats messages are not the publisher's: it asks settings.figures.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "insight/mqtt/MqttAlarmChanges.h"
#include "insight/mqtt/MqttConnection.h"
#include "insight/mqtt/MqttMessages.h"
#include "insight/mqtt/MqttSettings.h"
#include "insight/mqtt/MqttStatus.h"
#include "transaction/AttemptSubscriber.h"
#include "util/WorkQueue.h"

namespace zelvan {

class MqttPublisher final : public AttemptSubscriber {
 public:
  // Starts connecting at once, on the publisher's thread.
  explicit MqttPublisher(MqttSettings settings);
  // Stop().
  ~MqttPublisher() override;

  // Sends what waits (for at most settings.flushOnStop), says "offline" and
  // leaves the broker. Any thread but the line worker, once it is quiet.
  void Stop();

  MqttStatus Status() const;
  // Returns once the first attempt has connected or failed, or after
  // `timeout`: "unreachable at start" is the caller's to judge.
  MqttStatus WaitForFirstOutcome(std::chrono::milliseconds timeout) const;

  // Line worker: queue and return.
  void OnAttempt(const AttemptRecord& record) override;
  void OnDecoded(const DecodedAnswer& answer) override;
  // The port's changes, in the records' order: "lost" when it goes by
  // itself, "online" again once it is opened anew or answers.
  void OnPort(const PortEvent& event) override;
  // Any thread: a test plan's step or unit verdict for the unit at
  // `address`, its JSON as the plan writes it; kept as alarms are.
  void PublishPlan(uint8_t address, std::string json);

 private:
  struct PlanNote {
    std::string json;
  };
  struct Decoded {
    DecodedAnswer answer;
    MqttAlarmNews alarms;
  };
  struct Item {
    std::variant<AttemptRecord, Decoded, const char*, PlanNote> record;  // const char*: a status
    uint8_t address = 0;
    bool late = false;
    bool keep = false;  // a status, or an answer that changes the alarms
  };
  using Queue = WorkQueue<Item>;
  using Clock = std::chrono::steady_clock;
  enum class Phase : uint8_t { kWaiting, kConnecting, kConnected };

  Queue::Wait Step(Queue& queue);
  void StartAttempt(Clock::time_point now);
  void PollConnecting(Clock::time_point now);
  void Connected(Clock::time_point now);
  Queue::Wait Pump(Queue& queue, Clock::time_point now);
  void Failed(const MqttOutcome& outcome, Clock::time_point now);
  void Finish(Queue& queue);
  void Send(const Item& item);
  void Send(const MqttMessage& message);
  void PublishStats();
  void SetState(MqttState state, std::string reason);
  void UpdateCounts();

  const MqttSettings settings_;

  // Line worker only.
  uint8_t lastAddress_ = 0;
  bool lastLate_ = false;
  MqttAlarmChanges alarms_;
  bool lineLost_ = false;  // "lost" queued, and no "online" since

  mutable std::mutex statusMutex_;
  mutable std::condition_variable statusChanged_;
  MqttStatus status_;

  // Publisher thread only.
  MqttMessages messages_;
  std::unique_ptr<MqttConnection> connection_;
  Phase phase_ = Phase::kWaiting;
  Clock::time_point nextTry_{};
  Clock::time_point deadline_{};
  Clock::time_point nextStats_{};
  std::chrono::milliseconds retry_;
  uint64_t published_ = 0;
  uint64_t lost_ = 0;
  std::vector<MqttMessage> outbox_;

  Queue queue_;  // last: its thread stops before the members it uses go
};

}  // namespace zelvan
