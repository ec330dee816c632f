// First-in, first-out store of received bytes between the receive thread
// (the only writer) and the response parser (the only reader).
#pragma once

#include <cstdint>
#include <mutex>

namespace zelvan {

class RxRingBuffer {
 public:
  static constexpr int kStorage = 200;

  // capacity is clamped to 1..kStorage.
  explicit RxRingBuffer(int32_t capacity = kStorage);

  // Appends n bytes. When full, the oldest byte is dropped so what is kept
  // stays in arrival order: the newest bytes are the answer being awaited.
  void Write(const uint8_t* bytes, int32_t n);
  // Takes up to n bytes, oldest first; returns how many were copied.
  int32_t Read(uint8_t* dest, int32_t n);
  int32_t Count() const;
  int32_t Capacity() const { return capacity_; }
  int32_t Head() const;  // index of the oldest byte (for tests)

 private:
  mutable std::mutex mutex_;
  int32_t capacity_;
  int32_t count_ = 0;
  int32_t head_ = 0;
  uint8_t data_[kStorage] = {};
};

}  // namespace zelvan
