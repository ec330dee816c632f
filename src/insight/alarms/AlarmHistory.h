// The alarm window's list: the last changes of the unit's alarms, from the
// unit-state answers. The three lamps never in use are left out. Kept for
// the whole run, whether or not the window is open. Thread-safe: the line
// worker feeds it, the window reads it.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "protocol/AlarmChangeTracker.h"
#include "transaction/AttemptSubscriber.h"

namespace zelvan {

class AlarmHistory final : public AttemptSubscriber {
 public:
  static constexpr size_t kCapacity = 1000;

  void OnAttempt(const AttemptRecord&) override {}
  void OnDecoded(const DecodedAnswer& answer) override;
  // A port opened: Reset().
  void OnPort(const PortEvent& event) override;

  // A port was opened: the next unit-state answer lists the alarms active
  // then. The changes listed so far stay.
  void Reset();

  // The changes kept, newest first.
  std::vector<AlarmChange> NewestFirst() const;
  // Grows with every change added, so a view redraws only when needed.
  uint64_t Version() const;

 private:
  mutable std::mutex mutex_;
  AlarmChangeTracker tracker_;
  std::deque<AlarmChange> changes_;  // oldest first
  uint64_t version_ = 0;
  std::vector<AlarmChange> scratch_;
};

}  // namespace zelvan
