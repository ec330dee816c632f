/*
 * Keeps answer lengths keyed by the request's bytes: Sent sets the key, Expected looks it up, and
 * Received stores under it and clears it, so a second frame changes nothing.
 */
#include "serial/AnswerLengthMemory.h"

namespace zelvan {

void AnswerLengthMemory::Sent(const uint8_t* bytes, int n) {
  std::lock_guard lock(mutex_);
  if (bytes == nullptr || n <= 0) return due_.clear();
  due_.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
}

int32_t AnswerLengthMemory::Expected() const {
  std::lock_guard lock(mutex_);
  if (due_.empty()) return 0;
  const auto it = lengths_.find(due_);
  return it == lengths_.end() ? 0 : it->second;
}

void AnswerLengthMemory::Received(int32_t frameChars) {
  std::lock_guard lock(mutex_);
  if (due_.empty()) return;
  if (frameChars > 0) {
    // A request already known is updated in place, even when the map is full.
    if (lengths_.size() >= kEntries && lengths_.count(due_) == 0) lengths_.clear();
    lengths_[due_] = frameChars;
  }
  due_.clear();
}

}  // namespace zelvan
