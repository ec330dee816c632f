/*
 * Compares each entry with its state from the previous call, then stores the new one.
 */
#include "protocol/AlarmChangeTracker.h"

namespace zelvan {

void AlarmChangeTracker::Update(int64_t utcMs, const AlarmFlags& flags,
                                std::vector<AlarmChange>& changes) {
  for (int entry = 1; entry <= 24; ++entry) {
    const auto i = static_cast<size_t>(entry);
    const bool active = flags.entry[i] != 0;  // a masked bit: any value means set
    // After Reset the stored states are ignored, so an alarm still active is raised again.
    const bool was = seen_ && active_[i];
    if (active != was && (seen_ || active)) changes.push_back({utcMs, entry, active});
    active_[i] = active;
  }
  seen_ = true;
}

}  // namespace zelvan
