#include "insight/mqtt/MqttPublisher.h"

#include <algorithm>
#include <thread>

#include "protocol/AnswerInfoLength.h"
#include "protocol/CommandSet.h"
#include "util/UtcClock.h"

namespace zelvan {

namespace {

using std::chrono::milliseconds;

// While messages are on their way the socket is looked at this often;
// when all is sent, often enough to notice a broker that went away.
constexpr milliseconds kBusyPoll{2};
constexpr milliseconds kConnectingPoll{5};
constexpr milliseconds kIdlePoll{250};

milliseconds Until(std::chrono::steady_clock::time_point from,
                   std::chrono::steady_clock::time_point to) {
  return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(to - from));
}

}  // namespace

MqttPublisher::MqttPublisher(MqttSettings settings)
    : settings_(std::move(settings)),
      messages_(settings_.target.prefix, settings_.line, settings_.qos),
      retry_(settings_.firstRetry),
      queue_({settings_.queueCapacity, [](const Item& item) { return !item.keep; }},
             {settings_.batchTick, std::max<size_t>(1, settings_.batchThreshold)}) {
  connection_ = std::make_unique<MqttConnection>(settings_.target, settings_.caFile,
                                                 messages_.Status(kMqttOffline),
                                                 settings_.keepaliveSeconds);
  queue_.Start([this](Queue& queue) { return Step(queue); });
}

MqttPublisher::~MqttPublisher() { Stop(); }

void MqttPublisher::Stop() { queue_.Stop(); }

MqttStatus MqttPublisher::Status() const {
  std::lock_guard lock(statusMutex_);
  MqttStatus status = status_;
  status.queued = queue_.Size();
  status.dropped += queue_.Dropped();
  return status;
}

MqttStatus MqttPublisher::WaitForFirstOutcome(milliseconds timeout) const {
  {
    std::unique_lock lock(statusMutex_);
    statusChanged_.wait_for(lock, timeout, [this] {
      return status_.state != MqttState::kConnecting;
    });
  }
  return Status();
}

// ---- line worker ----

void MqttPublisher::OnAttempt(const AttemptRecord& record) {
  lastAddress_ = record.address;
  lastLate_ = record.result == ParseResult::kOk && !AnswerInfoFits(record.command, record.answer.size());
  // The line is back once something answers on it again: an attempt on
  // the dead port ends unanswered.
  if (lineLost_ && !record.answer.empty()) {
    lineLost_ = false;
    queue_.Push({kMqttOnline, record.address, false, true});
  }
  if (settings_.attempts) queue_.Push({record, record.address, lastLate_, false});
}

// The alarm changes are taken here, once, from every answer: they go with
// the answer, which is then kept whatever else gives way.
void MqttPublisher::OnDecoded(const DecodedAnswer& answer) {
  Decoded decoded{answer, alarms_.Take(answer, lastAddress_)};
  const bool keep = decoded.alarms.activeDue;
  queue_.Push({std::move(decoded), lastAddress_, lastLate_, keep});
}

void MqttPublisher::OnPort(const PortEvent& event) {
  const bool lost = event.change == PortChange::kLost;
  if (lost == lineLost_ || (!lost && event.change != PortChange::kOpened)) return;
  lineLost_ = lost;
  queue_.Push({lost ? kMqttLost : kMqttOnline, 0, false, true});
}

void MqttPublisher::PublishPlan(uint8_t address, std::string json) {
  queue_.Push({PlanNote{std::move(json)}, address, false, true});
}

// ---- publisher thread ----

MqttPublisher::Queue::Wait MqttPublisher::Step(Queue& queue) {
  const Clock::time_point now = Clock::now();
  if (queue.Stopping()) {
    Finish(queue);
    return std::nullopt;
  }
  if (phase_ == Phase::kWaiting) {
    if (now < nextTry_) return Until(now, nextTry_);
    StartAttempt(now);
  }
  if (phase_ == Phase::kConnecting) PollConnecting(now);
  if (phase_ == Phase::kConnected) return Pump(queue, now);
  if (phase_ == Phase::kConnecting) return kConnectingPoll;
  return Until(now, nextTry_);
}

void MqttPublisher::StartAttempt(Clock::time_point now) {
  {
    std::lock_guard lock(statusMutex_);
    ++status_.connectAttempts;
  }
  const MqttOutcome outcome = connection_->Connect();
  if (outcome.state != MqttState::kConnecting) return Failed(outcome, now);
  phase_ = Phase::kConnecting;
  deadline_ = now + settings_.connectTimeout;
}

void MqttPublisher::PollConnecting(Clock::time_point now) {
  const MqttOutcome outcome = connection_->Service();
  if (outcome.state == MqttState::kConnected) return Connected(now);
  if (outcome.state != MqttState::kConnecting) return Failed(outcome, now);
  if (now >= deadline_)
    Failed({MqttState::kUnreachable, "no answer within " +
                                         std::to_string(settings_.connectTimeout.count()) + " ms"},
           now);
}

void MqttPublisher::Connected(Clock::time_point now) {
  phase_ = Phase::kConnected;
  retry_ = settings_.firstRetry;
  nextStats_ = now;  // at once: the drops of the time away are told first thing
  SetState(MqttState::kConnected, {});
  Send(messages_.Status(kMqttOnline));
}

MqttPublisher::Queue::Wait MqttPublisher::Pump(Queue& queue, Clock::time_point now) {
  MqttOutcome outcome = connection_->Service();
  if (outcome.state == MqttState::kConnected) {
    const bool batch = queue.Size() > 1;  // a batch leaves in as few packets as it fits
    if (batch) connection_->Hold(true);
    bool sent = false;
    while (connection_->Unconfirmed() < settings_.unconfirmedLimit) {
      std::optional<Item> item = queue.TryPop();
      if (!item) break;
      Send(*item);
      sent = true;
    }
    if (batch) connection_->Hold(false);
    if (now >= nextStats_) {
      PublishStats();
      nextStats_ = now + settings_.statsInterval;
      sent = true;
    }
    // What the sends left to write; a socket that took it all needs no look
    // until the next tick.
    if (sent && connection_->WantsWrite()) outcome = connection_->Service();
  }
  UpdateCounts();
  if (outcome.state != MqttState::kConnected) {
    Failed(outcome, now);
    return Until(now, nextTry_);
  }
  if (connection_->Unconfirmed() > 0 || connection_->WantsWrite() || queue.Size() > 0)
    return kBusyPoll;
  // Batching, it looks on the tick: a batch is then due when it wakes, with
  // no push having to wake it sooner.
  const milliseconds idle = settings_.batchTick.count() > 0 ? std::min(kIdlePoll, settings_.batchTick) : kIdlePoll;
  return std::min(idle, Until(now, nextStats_));
}

void MqttPublisher::Failed(const MqttOutcome& outcome, Clock::time_point now) {
  phase_ = Phase::kWaiting;
  nextTry_ = now + retry_;
  retry_ = std::min(settings_.maxRetry, retry_ * 2);
  lost_ += connection_->TakeLost();
  SetState(outcome.state, outcome.reason);
  UpdateCounts();
}

// Sends what waits while the broker keeps up, then the final figures and
// the goodbye; what is left counts as dropped.
void MqttPublisher::Finish(Queue& queue) {
  const Clock::time_point deadline = Clock::now() + settings_.flushOnStop;
  bool said = false;
  while (phase_ == Phase::kConnected && Clock::now() < deadline) {
    if (!said) {
      Pump(queue, Clock::now());
      if (phase_ == Phase::kConnected && queue.Size() == 0 && connection_->Unconfirmed() == 0) {
        PublishStats();
        Send(messages_.Status(kMqttOffline));
        said = true;
      }
    } else if (connection_->Service().state != MqttState::kConnected ||
               connection_->Unconfirmed() == 0) {
      break;
    }
    connection_->WaitForBroker(kBusyPoll);  // its acknowledgements, or the moment to look again
  }
  connection_->Disconnect();
  lost_ += connection_->TakeLost();
  while (queue.TryPop()) ++lost_;
  UpdateCounts();
  SetState(MqttState::kStopped, {});
}

void MqttPublisher::Send(const Item& item) {
  outbox_.clear();
  if (const auto* record = std::get_if<AttemptRecord>(&item.record)) {
    outbox_.push_back(messages_.Attempt(*record, item.late));
  } else if (const auto* decoded = std::get_if<Decoded>(&item.record)) {
    messages_.Decoded(decoded->answer, item.address, item.late, decoded->alarms, outbox_);
  } else if (const auto* note = std::get_if<PlanNote>(&item.record)) {
    outbox_.push_back(messages_.Plan(item.address, note->json));
  } else {
    outbox_.push_back(messages_.Status(std::get<const char*>(item.record)));
  }
  for (const MqttMessage& message : outbox_) Send(message);
}

void MqttPublisher::Send(const MqttMessage& message) {
  if (connection_->Publish(message)) ++published_;
  else ++lost_;
}

void MqttPublisher::PublishStats() {
  if (!settings_.figures) return;
  const std::vector<std::pair<uint8_t, std::string>> figures = settings_.figures();
  const int64_t utcMs =
      settings_.nowUtcMs ? settings_.nowUtcMs() : SystemUtcClock().NowMs();
  UpdateCounts();
  const MqttStatus status = Status();
  for (const auto& [address, perCommand] : figures)
    Send(messages_.Stats(utcMs, address, perCommand, {status.published, status.dropped}));
}

void MqttPublisher::SetState(MqttState state, std::string reason) {
  bool changed = false;
  {
    std::lock_guard lock(statusMutex_);
    changed = status_.state != state;
    status_.state = state;
    status_.reason = std::move(reason);
    status_.everConnected |= state == MqttState::kConnected;
  }
  statusChanged_.notify_all();
  if (changed && settings_.stateChanged) settings_.stateChanged(Status());
}

void MqttPublisher::UpdateCounts() {
  std::lock_guard lock(statusMutex_);
  status_.published = published_;
  status_.dropped = lost_;  // Status() adds the queue's own
}

}  // namespace zelvan
