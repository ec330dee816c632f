/*
 * Queues timed chunks under a byte limit. Due shows the unsent part of the front chunk, and
 * Consume takes off what was written, keeping any rest at the front.
 */
#include "tools/sim/OutputQueue.h"

#include <algorithm>
#include <limits>

namespace zelvan::sim {

bool OutputQueue::Push(std::string bytes, int64_t dueMs, bool endsAnswer) {
  if (!Fits(bytes.size())) return false;
  // A chunk due at 50 queued behind one due at 80 becomes due at 80 too.
  lastDueMs_ = std::max(lastDueMs_, dueMs);
  queued_ += bytes.size();
  chunks_.push_back(Chunk{std::move(bytes), 0, lastDueMs_, endsAnswer});
  return true;
}

int OutputQueue::TimeoutMs(int64_t nowMs) const {
  if (chunks_.empty()) return -1;
  const int64_t wait = chunks_.front().dueMs - nowMs;
  return static_cast<int>(std::clamp<int64_t>(wait, 0, std::numeric_limits<int>::max()));
}

std::string_view OutputQueue::Due(int64_t nowMs) const {
  if (chunks_.empty() || chunks_.front().dueMs > nowMs) return {};
  const Chunk& c = chunks_.front();
  return std::string_view(c.bytes).substr(c.sent);
}

bool OutputQueue::Consume(size_t n) {
  if (chunks_.empty()) return false;
  Chunk& c = chunks_.front();
  const size_t take = std::min(n, c.bytes.size() - c.sent);
  c.sent += take;
  queued_ -= take;
  if (c.sent < c.bytes.size()) return false;
  // Read before pop_front, which destroys the chunk that c refers to.
  const bool ends = c.endsAnswer;
  chunks_.pop_front();
  return ends;
}

}  // namespace zelvan::sim
