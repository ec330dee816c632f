/*
 * Successive edits merge into one pending value under the lock; taking it leaves an empty one, so
 * each change is handed over once.
 */
#include "ui/console/LatestShows.h"

#include <utility>

namespace zelvan {

LatestShows::LatestShows(std::function<void()> wake) : wake_(std::move(wake)) {}

void LatestShows::Update(const std::function<void(Shows&)>& edit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    edit(shows_);
  }
  if (wake_) wake_();
}

LatestShows::Shows LatestShows::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(shows_, Shows{});
}

}  // namespace zelvan
