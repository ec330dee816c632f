/*
 * The bytes lie in a circle of capacity_ slots that starts at head_ and runs for count_, with
 * data_ and arrival_ sharing each index. A wait enters itself in byteWaiters_ or ruleWaiters_
 * before it sleeps, and Write reads those counts to decide whether a wake-up is worth its cost.
 * Indexes, counts and waiters change only under mutex_.
 */
#include "link/RxRingBuffer.h"

#include <algorithm>

namespace zelvan {

RxRingBuffer::RxRingBuffer(int32_t capacity)
    : capacity_(std::clamp(capacity, 1, kStorage)) {}

void RxRingBuffer::Write(const uint8_t* bytes, int32_t n, int64_t arrivalMs) {
  {
    std::lock_guard lock(mutex_);
    for (int32_t i = 0; i < n; ++i) {
      // With capacity 4, head_ 3 and count_ 2, the next slot is (3 + 2) % 4 = 1. When full, the
      // sum wraps to head_ itself.
      const int32_t slot = (head_ + count_) % capacity_;
      data_[slot] = bytes[i];
      arrival_[slot] = arrivalMs;
      if (count_ < capacity_) {
        ++count_;
      } else {
        // Full: the slot just written held the oldest byte; move head past it.
        head_ = (head_ + 1) % capacity_;
      }
    }
    if (n <= 0) return;
    const bool met = ruleWaiters_ > 1 || (ruleWaiters_ == 1 && StillToComeLocked(awaited_) == 0);
    if (byteWaiters_ == 0 && !met) return;
  }
  arrived_.notify_all();
}

int32_t RxRingBuffer::Read(uint8_t* dest, int32_t n, int64_t* arrivals) {
  std::lock_guard lock(mutex_);
  const int32_t m = std::clamp(n, 0, count_);
  for (int32_t i = 0; i < m; ++i) {
    dest[i] = data_[head_];
    if (arrivals != nullptr) arrivals[i] = arrival_[head_];
    head_ = (head_ + 1) % capacity_;
  }
  count_ -= m;
  return m;
}

int32_t RxRingBuffer::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

int32_t RxRingBuffer::Head() const {
  std::lock_guard lock(mutex_);
  return head_;
}

int32_t RxRingBuffer::StillToCome(Awaited awaited) const {
  std::lock_guard lock(mutex_);
  return StillToComeLocked(awaited);
}

// The rule reads the bytes in one piece, oldest first.
int32_t RxRingBuffer::StillToComeLocked(Awaited awaited) const {
  uint8_t held[kStorage];
  for (int32_t i = 0; i < count_; ++i) held[i] = data_[(head_ + i) % capacity_];
  return awaited(std::span<const uint8_t>(held, static_cast<size_t>(count_)));
}

bool RxRingBuffer::WaitFor(Awaited awaited, Deadline deadline) {
  std::unique_lock lock(mutex_);
  // Counted from here, so an Interrupt() made before this wait began does not end it.
  const uint64_t seen = interrupts_;
  ++ruleWaiters_;
  awaited_ = awaited;
  arrived_.wait_until(lock, deadline, [&] { return StillToComeLocked(awaited) == 0 || interrupts_ != seen; });
  --ruleWaiters_;
  // Asked afresh, because the sleep's own condition also holds after an interrupt, when the bytes
  // may still fall short.
  return StillToComeLocked(awaited) == 0;
}

bool RxRingBuffer::WaitForBytes(Deadline deadline) {
  std::unique_lock lock(mutex_);
  const uint64_t seen = interrupts_;
  ++byteWaiters_;
  arrived_.wait_until(lock, deadline, [&] { return count_ > 0 || interrupts_ != seen; });
  --byteWaiters_;
  return count_ > 0;
}

void RxRingBuffer::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    ++interrupts_;
  }
  arrived_.notify_all();
}

}  // namespace zelvan
