// Bytes waiting to go to the line, each chunk with the time it is due.
// Chunks leave in the order they were queued, so a delayed or split answer
// never overtakes or interleaves with an earlier one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zelvan::sim {

class OutputQueue {
 public:
  explicit OutputQueue(size_t capacityBytes) : capacity_(capacityBytes) {}

  // False (nothing queued) when the bytes would pass the capacity: a client
  // that writes but never reads must not make the unit grow without bound.
  bool Push(std::string bytes, int64_t dueMs, bool endsAnswer);
  bool Fits(size_t n) const { return n <= capacity_ - std::min(capacity_, queued_); }
  bool Empty() const { return chunks_.empty(); }
  // Milliseconds until the front chunk is due: -1 when empty, 0 when due.
  int TimeoutMs(int64_t nowMs) const;
  // The unsent bytes of the front chunk, or nothing when it is not yet due.
  std::string_view Due(int64_t nowMs) const;
  // Marks n bytes of the front chunk sent; true when that completed the
  // last chunk of an answer.
  bool Consume(size_t n);

 private:
  struct Chunk {
    std::string bytes;
    size_t sent = 0;
    int64_t dueMs = 0;
    bool endsAnswer = false;
  };

  size_t capacity_;
  size_t queued_ = 0;
  int64_t lastDueMs_ = INT64_MIN;
  std::deque<Chunk> chunks_;
};

}  // namespace zelvan::sim
