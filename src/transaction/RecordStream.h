// The one ordered stream of the line's records: whoever produces a record
// hands it here, and every subscriber gets it in subscription order. The
// producer never names a consumer. A subscriber may produce a record while
// it takes one (the records' keeper decodes an answer): that record goes
// to everyone once the one under way has reached them all.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "transaction/AttemptSubscriber.h"

namespace zelvan {

class RecordStream final : public AttemptSubscriber {
 public:
  void Subscribe(AttemptSubscriber& subscriber);
  void Unsubscribe(AttemptSubscriber& subscriber);

  void OnAttempt(const AttemptRecord& record) override { Deliver(record); }
  void OnSent(const SentRequest& sent) override { Deliver(sent); }
  void OnDecoded(const DecodedAnswer& answer) override { Deliver(answer); }
  void OnDropped(const DroppedBytes& drop) override { Deliver(drop); }
  void OnPort(const PortEvent& event) override { Deliver(event); }
  void OnStatsCleared(int64_t utcMs) override { Deliver(Cleared{utcMs}); }
  void OnTransaction(const TransactionOutcome& outcome) override { Deliver(outcome); }
  void OnStray(const HeardStray& stray) override { Deliver(stray); }
  void Settle() override;

 private:
  struct Cleared {
    int64_t utcMs;
  };
  using Record = std::variant<AttemptRecord, SentRequest, DecodedAnswer, DroppedBytes, PortEvent,
                              Cleared, TransactionOutcome, HeardStray>;

  template <typename R>
  void Deliver(const R& record) {
    if (deliverer_.load() == std::this_thread::get_id()) {
      pending_.emplace_back(record);  // under mutex_, held by this very thread
      return;
    }
    std::lock_guard lock(mutex_);
    deliverer_.store(std::this_thread::get_id());
    Send(record);
    while (!pending_.empty()) {
      const Record next = std::move(pending_.front());
      pending_.pop_front();
      std::visit([this](const auto& r) { Send(r); }, next);
    }
    deliverer_.store(std::thread::id());
  }
  void Send(const AttemptRecord& r);
  void Send(const SentRequest& r);
  void Send(const DecodedAnswer& r);
  void Send(const DroppedBytes& r);
  void Send(const PortEvent& r);
  void Send(const Cleared& r);
  void Send(const TransactionOutcome& r);
  void Send(const HeardStray& r);

  std::mutex mutex_;  // held while a record goes round: records never interleave
  std::atomic<std::thread::id> deliverer_;
  std::vector<AttemptSubscriber*> subscribers_;
  std::deque<Record> pending_;
};

}  // namespace zelvan
