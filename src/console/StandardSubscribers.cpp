/*
 * Ties a fixed set of record listeners to one stream for the life of this object, plus at most one
 * publisher that may come and go.
 */
#include "console/StandardSubscribers.h"

#include <initializer_list>

namespace zelvan {

StandardSubscribers::StandardSubscribers(RecordStream& stream, ConsoleView& view,
                                         const UtcClock& clock)
    : stream_(stream),
      records_(stream, clock),
      snapshot_(view, records_, clock),
      recorder_([&clock] { return clock.NowMs(); }) {
  for (AttemptSubscriber* s : std::initializer_list<AttemptSubscriber*>{
           &records_, &snapshot_.Log(), &snapshot_, &stats_, &trends_, &alarms_, &recorder_, &heard_}) {
    stream_.Subscribe(*s);
  }
}

StandardSubscribers::~StandardSubscribers() {
  // Each listener leaves the stream before the members are destroyed, so the stream keeps no
  // pointer to a dead one.
  for (AttemptSubscriber* s : std::initializer_list<AttemptSubscriber*>{
           &records_, &snapshot_.Log(), &snapshot_, &stats_, &trends_, &alarms_, &recorder_, &heard_}) {
    stream_.Unsubscribe(*s);
  }
  recorder_.Stop();
  DetachPublisher();  // and stopped as it goes
}

void StandardSubscribers::AttachPublisher(std::unique_ptr<Publishing> publisher) {
  // Called before locking, as it takes the same non-recursive mutex. The returned publisher is
  // dropped here, and its destructor stops it.
  DetachPublisher();
  std::lock_guard lock(publisherMutex_);
  publisher_ = std::move(publisher);
  if (publisher_) stream_.Subscribe(*publisher_);
}

std::unique_ptr<Publishing> StandardSubscribers::DetachPublisher() {
  std::lock_guard lock(publisherMutex_);
  if (publisher_) stream_.Unsubscribe(*publisher_);
  // Moving out leaves publisher_ null, so a second call returns nullptr.
  return std::move(publisher_);
}

std::optional<MqttStatus> StandardSubscribers::PublisherStatus() const {
  std::lock_guard lock(publisherMutex_);
  if (!publisher_) return std::nullopt;
  return publisher_->Status();
}

}  // namespace zelvan
