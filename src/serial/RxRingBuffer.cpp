/*
 * Keeps received bytes and their arrival times in a circular store under one mutex. Write appends
 * and, while an SOI with a later EOI is held, wakes WaitForFrame and calls the listener; Read
 * takes bytes from the head. Interrupt ends a wait early and leaves the bytes alone.
 */
#include "serial/RxRingBuffer.h"

#include <algorithm>

namespace zelvan {

namespace {
constexpr uint8_t kSoi = 0x7E;
constexpr uint8_t kEoi = 0x0D;
}  // namespace

RxRingBuffer::RxRingBuffer(int32_t capacity)
    : capacity_(std::clamp(capacity, 1, kStorage)) {}

void RxRingBuffer::Write(const uint8_t* bytes, int32_t n, int64_t arrivalMs) {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    for (int32_t i = 0; i < n; ++i) {
      // When full, this is the head slot: with capacity 4, head 1 and count 4, (1 + 4) % 4 = 1,
      // and head then moves to 2.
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
    if (n <= 0 || !HoldsFrameLocked()) return;
    // Copied to be called after the lock is released, as a listener that calls Read would
    // otherwise deadlock on mutex_.
    listener = listener_;
  }
  arrived_.notify_all();
  if (listener) listener();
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

bool RxRingBuffer::HoldsFrame() const {
  std::lock_guard lock(mutex_);
  return HoldsFrameLocked();
}

// The caller holds mutex_. An EOI before the first SOI is passed over.
bool RxRingBuffer::HoldsFrameLocked() const {
  bool started = false;
  for (int32_t i = 0; i < count_; ++i) {
    const uint8_t byte = data_[(head_ + i) % capacity_];
    if (byte == kSoi) started = true;
    if (started && byte == kEoi) return true;
  }
  return false;
}

bool RxRingBuffer::WaitForFrame(Deadline deadline) {
  std::unique_lock lock(mutex_);
  // Only an interrupt after this point ends the wait; being a count, it needs no reset.
  const uint64_t seen = interrupts_;
  arrived_.wait_until(lock, deadline, [&] { return HoldsFrameLocked() || interrupts_ != seen; });
  return HoldsFrameLocked();
}

void RxRingBuffer::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    ++interrupts_;
  }
  arrived_.notify_all();
}

void RxRingBuffer::SetFrameListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

}  // namespace zelvan
