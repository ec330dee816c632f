// First-in, first-out store of received bytes between the receive thread
// (the only writer) and the response parser (the only reader). Each byte
// keeps the time it arrived, so an answer's time can be told after the
// fact, and a reader may sleep until a whole frame is held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zelvan {

class RxRingBuffer {
 public:
  static constexpr int kStorage = 200;
  // SOI, VER, ADR, CID1, CID2/RTN, LENGTH, CHKSUM, EOI: a frame without INFO.
  static constexpr int32_t kShortestFrame = 18;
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

  // True when the bytes held have a 0x7E followed, later, by a 0x0D.
  bool HoldsFrame() const;
  // Characters still to come before the frame under way (from the last
  // 0x7E held) ends: from its length field once its header is in, before
  // that what the shortest frame still needs (no valid frame ends sooner).
  // 0 when nothing is held or a frame is; -1 when no 0x7E is held or its
  // length field is not a valid one.
  int32_t CharsToFrameEnd() const;
  // Sleeps until a frame is held, `deadline` passes or Interrupt() is
  // called; true when a frame is held.
  bool WaitForFrame(Deadline deadline);
  // Sleeps until any byte is held, `deadline` passes or Interrupt() is
  // called; true when bytes are held.
  bool WaitForBytes(Deadline deadline);
  // Wakes every WaitForFrame at once (stop, close).
  void Interrupt();

 private:
  bool HoldsFrameLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  uint64_t interrupts_ = 0;
  int byteWaiters_ = 0;  // a write wakes these whatever it brought
  int32_t capacity_;
  int32_t count_ = 0;
  int32_t head_ = 0;
  uint8_t data_[kStorage] = {};
  int64_t arrival_[kStorage] = {};
};

}  // namespace zelvan
