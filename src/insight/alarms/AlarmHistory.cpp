/*
 * Runs each unit-state answer through the change tracker and keeps the resulting changes in a
 * capped list, all under one mutex.
 */
#include "insight/alarms/AlarmHistory.h"

#include "protocol/AlarmLamps.h"

namespace zelvan {

namespace {
constexpr uint8_t kUnitState = 0x82;  // the only answer that carries alarm flags
}

void AlarmHistory::OnDecoded(const DecodedAnswer& answer) {
  if (answer.command != kUnitState) return;
  std::lock_guard lock(mutex_);
  scratch_.clear();
  tracker_.Update(answer.utcMs, answer.alarms, scratch_);
  for (const AlarmChange& change : scratch_) {
    if (IsGreyAlarm(change.entry)) continue;
    if (changes_.size() == kCapacity) changes_.pop_front();
    changes_.push_back(change);
    // Moves even when a full list drops one change for another and its size stays at 1000.
    ++version_;
  }
}

void AlarmHistory::OnPort(const PortEvent& event) {
  // A port that comes back (kBack) keeps the tracker's state.
  if (event.change == PortChange::kOpened) Reset();
}

void AlarmHistory::Reset() {
  std::lock_guard lock(mutex_);
  tracker_.Reset();
}

std::vector<AlarmChange> AlarmHistory::NewestFirst() const {
  std::lock_guard lock(mutex_);
  return {changes_.rbegin(), changes_.rend()};
}

uint64_t AlarmHistory::Version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

}  // namespace zelvan
