// The line's clock for tests that show nothing happens: real until held;
// held, every fixed wait (the wait between tries of a port that went away,
// a poll attempt's wait for its answer) waits until the test steps over it,
// as though its deadline came, so the test sees what would come next
// without waiting for it. Waits for a frame or bytes stay the link's.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

#include "transaction/LineClock.h"

namespace zelvan::test {

class SteppedLineClock final : public LineClock {
 public:
  // From now on fixed waits are held, the one under way too.
  void Hold();
  // Real again: a held wait goes on to its deadline.
  void Release();
  // The held waits end now.
  void Step();
  // Fixed waits held now, and since the clock was first held.
  int Holding() const;
  int64_t HeldWaits() const;

  void SleepUntil(TimePoint deadline, const std::stop_token& stop) override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  bool held_ = false;
  uint64_t steps_ = 0;
  int holding_ = 0;
  int64_t heldWaits_ = 0;
};

}  // namespace zelvan::test
