/*
 * Passes each record to the subscribers in the order they subscribed, through one Send overload
 * per record type that calls the matching subscriber method. The list holds plain pointers, so a
 * subscriber must unsubscribe before it is destroyed.
 */
#include "transaction/RecordStream.h"

#include <algorithm>

namespace zelvan {

void RecordStream::Subscribe(AttemptSubscriber& subscriber) {
  std::lock_guard lock(mutex_);
  subscribers_.push_back(&subscriber);
}

// Waits for a record that is going round, since Deliver holds mutex_ meanwhile. A subscriber must
// not call this from its own callbacks: mutex_ cannot be locked twice by one thread.
void RecordStream::Unsubscribe(AttemptSubscriber& subscriber) {
  std::lock_guard lock(mutex_);
  std::erase(subscribers_, &subscriber);
}

void RecordStream::Settle() {
  std::lock_guard lock(mutex_);
  for (AttemptSubscriber* s : subscribers_) s->Settle();
}

void RecordStream::Send(const AttemptRecord& r) {
  for (AttemptSubscriber* s : subscribers_) s->OnAttempt(r);
}
void RecordStream::Send(const SentRequest& r) {
  for (AttemptSubscriber* s : subscribers_) s->OnSent(r);
}
void RecordStream::Send(const DecodedAnswer& r) {
  for (AttemptSubscriber* s : subscribers_) s->OnDecoded(r);
}
void RecordStream::Send(const DroppedBytes& r) {
  for (AttemptSubscriber* s : subscribers_) s->OnDropped(r);
}
void RecordStream::Send(const PortEvent& r) {
  for (AttemptSubscriber* s : subscribers_) s->OnPort(r);
}
void RecordStream::Send(const Cleared& r) {
  for (AttemptSubscriber* s : subscribers_) s->OnStatsCleared(r.utcMs);
}
void RecordStream::Send(const TransactionOutcome& r) {
  for (AttemptSubscriber* s : subscribers_) s->OnTransaction(r);
}
void RecordStream::Send(const HeardStray& r) {
  for (AttemptSubscriber* s : subscribers_) s->OnStray(r);
}

}  // namespace zelvan
