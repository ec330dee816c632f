// First-in, first-out store of received bytes between the receive thread
// (the only writer) and the response parser (the only reader). Each byte
// keeps the time it arrived, so an answer's time can be told after the
// fact, and a reader may sleep until what it awaits is held: what that is
// the reader says, as a rule on the bytes (the ring knows no frames).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

namespace zelvan {

// What a wait awaits, told by the layer that knows what the bytes mean:
// given the bytes held, oldest first, how many characters are still to
// come before they make it. 0 once they do; -1 when more are to come but
// how many cannot be told.
using Awaited = int32_t (*)(std::span<const uint8_t> held);

class RxRingBuffer {
 public:
  static constexpr int kStorage = 200;
  using Deadline = std::chrono::steady_clock::time_point;

  // capacity is clamped to 1..kStorage.
  explicit RxRingBuffer(int32_t capacity = kStorage);

  // Appends n bytes that arrived at `arrivalMs` (steady clock). When full,
  // the oldest byte is dropped so what is kept stays in arrival order: the
  // newest bytes are the answer being awaited.
  void Write(const uint8_t* bytes, int32_t n, int64_t arrivalMs = 0);
  // Takes up to n bytes, oldest first; returns how many were copied.
  // `arrivals`, when given, gets each byte's arrival time.
  int32_t Read(uint8_t* dest, int32_t n, int64_t* arrivals = nullptr);
  int32_t Count() const;
  int32_t Capacity() const { return capacity_; }
  int32_t Head() const;  // index of the oldest byte (for tests)

  // What `awaited` says of the bytes held.
  int32_t StillToCome(Awaited awaited) const;
  // Sleeps until `awaited` says the bytes held are enough, `deadline`
  // passes or Interrupt() is called; true when they are.
  bool WaitFor(Awaited awaited, Deadline deadline);
  // Sleeps until any byte is held, `deadline` passes or Interrupt() is
  // called; true when bytes are held.
  bool WaitForBytes(Deadline deadline);
  // Wakes every wait at once (stop, close).
  void Interrupt();

 private:
  int32_t StillToComeLocked(Awaited awaited) const;

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  uint64_t interrupts_ = 0;
  int byteWaiters_ = 0;  // a write wakes these whatever it brought
  // Waits for what a rule awaits, and the last one's rule: a write wakes
  // them once it is met (when two wait, at every write).
  int ruleWaiters_ = 0;
  Awaited awaited_ = nullptr;
  int32_t capacity_;
  int32_t count_ = 0;
  int32_t head_ = 0;
  uint8_t data_[kStorage] = {};
  int64_t arrival_[kStorage] = {};
};

}  // namespace zelvan
