#include "console/PortKeeper.h"

#include <utility>

namespace zelvan {

PortKeeper::PortKeeper(AttemptSubscriber& sink, const UtcClock& clock) : sink_(sink), clock_(clock) {}

PortState PortKeeper::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

PortEvent PortKeeper::Event(PortChange change, const std::string& portName) const {
  PortEvent event;
  event.change = change;
  event.portName = portName;
  event.at = clock_.Now();
  event.utcMs = clock_.NowMs();
  return event;
}

void PortKeeper::Send(PortEvent event, PortPhase phase) {
  {
    std::lock_guard lock(mutex_);
    state_.phase = phase;
  }
  event.phase = phase;
  sink_.OnPort(event);
}

void PortKeeper::Change(PortChange change, const std::string& portName, PortPhase phase) {
  Send(Event(change, portName), phase);
}

void PortKeeper::Opening(const std::string& portName, int rate) {
  {
    std::lock_guard lock(mutex_);
    state_.portName = portName;
    state_.rate = rate;
  }
  Change(PortChange::kOpening, portName, PortPhase::kOpening);
}

void PortKeeper::Opened(const std::string& portName, int rate) {
  {
    std::lock_guard lock(mutex_);
    state_.portName = portName;
    state_.rate = rate;
    ++state_.openings;
  }
  Change(PortChange::kOpened, portName, PortPhase::kOpen);
}

void PortKeeper::OpenFailed(const std::string& portName) {
  Change(PortChange::kOpenFailed, portName, PortPhase::kClosed);
}

void PortKeeper::Closed(const std::string& portName) { Change(PortChange::kClosed, portName, PortPhase::kClosed); }

PortKeeper::Loss PortKeeper::Met(const std::string& portName) const {
  Loss loss{Event(PortChange::kLost, portName), 0};
  std::lock_guard lock(mutex_);
  loss.opening = state_.openings;
  return loss;
}

PortKeeper::Loss PortKeeper::Notice(const std::string& portName) {
  Loss loss = Met(portName);
  std::lock_guard lock(mutex_);
  lostAt_ = loss.event.at;
  return loss;
}

bool PortKeeper::Claim(const Loss& loss) {
  std::lock_guard lock(mutex_);
  if (loss.opening != state_.openings || lossToldFor_ == loss.opening) return false;
  lossToldFor_ = loss.opening;
  return true;
}

void PortKeeper::Lost(const Loss& loss, bool tryAgain) {
  Send(loss.event, tryAgain ? PortPhase::kAway : PortPhase::kLost);
}

void PortKeeper::Released(const std::string& portName) {
  PortEvent event = Event(PortChange::kReleased, portName);
  PortPhase phase = PortPhase::kReleased;
  {
    std::lock_guard lock(mutex_);
    if (lostAt_) event.at = *std::exchange(lostAt_, std::nullopt);
    if (state_.phase == PortPhase::kAway) phase = PortPhase::kAway;  // tried again from here
  }
  Send(event, phase);
}

void PortKeeper::Back(const std::string& portName) {
  {
    std::lock_guard lock(mutex_);
    ++state_.openings;
  }
  Change(PortChange::kBack, portName, PortPhase::kOpen);
}

bool PortKeeper::GiveUp(PortPhase to) {
  std::string portName;
  {
    std::lock_guard lock(mutex_);
    if (state_.phase != PortPhase::kAway) return false;
    portName = state_.portName;
  }
  Change(PortChange::kGaveUp, portName, to);
  return true;
}

}  // namespace zelvan
