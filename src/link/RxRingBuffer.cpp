#include "link/RxRingBuffer.h"

#include <algorithm>

#include "util/HexText.h"

namespace zelvan {

namespace {
constexpr uint8_t kSoi = 0x7E;
constexpr uint8_t kEoi = 0x0D;
constexpr int32_t kLengthAt = 9;  // LENGTH's four characters follow SOI and eight more
constexpr int32_t kHeaderChars = kLengthAt + 4;

}  // namespace

RxRingBuffer::RxRingBuffer(int32_t capacity)
    : capacity_(std::clamp(capacity, 1, kStorage)) {}

void RxRingBuffer::Write(const uint8_t* bytes, int32_t n, int64_t arrivalMs) {
  {
    std::lock_guard lock(mutex_);
    for (int32_t i = 0; i < n; ++i) {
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
    if (n <= 0 || (byteWaiters_ == 0 && !HoldsFrameLocked())) return;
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

bool RxRingBuffer::HoldsFrame() const {
  std::lock_guard lock(mutex_);
  return HoldsFrameLocked();
}

bool RxRingBuffer::HoldsFrameLocked() const {
  bool started = false;
  for (int32_t i = 0; i < count_; ++i) {
    const uint8_t byte = data_[(head_ + i) % capacity_];
    if (byte == kSoi) started = true;
    if (started && byte == kEoi) return true;
  }
  return false;
}

int32_t RxRingBuffer::CharsToFrameEnd() const {
  std::lock_guard lock(mutex_);
  if (count_ == 0 || HoldsFrameLocked()) return 0;
  int32_t start = -1;  // the last start byte: one before it began a frame that broke off
  for (int32_t i = 0; i < count_; ++i) {
    if (data_[(head_ + i) % capacity_] == kSoi) start = i;
  }
  if (start < 0) return -1;
  const int32_t have = count_ - start;
  if (have < kHeaderChars) return kShortestFrame - have;
  // LENGTH: a checksum nibble, then LENID (the INFO characters) in three.
  int sum = 0;
  int32_t lenid = 0;
  for (int32_t k = 0; k < 4; ++k) {
    const int nibble = HexDigitValue(static_cast<char>(data_[(head_ + start + kLengthAt + k) % capacity_]));
    if (nibble < 0) return -1;
    sum += nibble;
    if (k > 0) lenid = lenid * 16 + nibble;
  }
  const int32_t left = kShortestFrame + lenid - have;
  return (sum & 0x0F) != 0 || left <= 0 ? -1 : left;
}

bool RxRingBuffer::WaitForFrame(Deadline deadline) {
  std::unique_lock lock(mutex_);
  const uint64_t seen = interrupts_;
  arrived_.wait_until(lock, deadline, [&] { return HoldsFrameLocked() || interrupts_ != seen; });
  return HoldsFrameLocked();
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
