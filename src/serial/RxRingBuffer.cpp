#include "serial/RxRingBuffer.h"

#include <algorithm>

namespace zelvan {

RxRingBuffer::RxRingBuffer(int32_t capacity)
    : capacity_(std::clamp(capacity, 1, kStorage)) {}

void RxRingBuffer::Write(const uint8_t* bytes, int32_t n) {
  std::lock_guard lock(mutex_);
  for (int32_t i = 0; i < n; ++i) {
    data_[(head_ + count_) % capacity_] = bytes[i];
    if (count_ < capacity_) {
      ++count_;
    } else {
      // Full: the slot just written held the oldest byte; move head past it.
      head_ = (head_ + 1) % capacity_;
    }
  }
}

int32_t RxRingBuffer::Read(uint8_t* dest, int32_t n) {
  std::lock_guard lock(mutex_);
  const int32_t m = std::clamp(n, 0, count_);
  for (int32_t i = 0; i < m; ++i) {
    dest[i] = data_[head_];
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

}  // namespace zelvan
