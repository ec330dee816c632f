#include "link/RxRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "protocol/FrameEnd.h"

namespace zelvan {
namespace {

std::vector<uint8_t> Sequence(int from, int n) {
  std::vector<uint8_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(from + i));
  return v;
}

std::vector<uint8_t> ReadAll(RxRingBuffer& rx) {
  std::vector<uint8_t> out;
  uint8_t b = 0;
  while (rx.Read(&b, 1) == 1) out.push_back(b);
  return out;
}

TEST(RxRingBuffer, EmptyBufferReadsNothingAndLeavesDestination) {
  RxRingBuffer rx;
  uint8_t dest[3] = {9, 9, 9};
  EXPECT_EQ(rx.Count(), 0);
  EXPECT_EQ(rx.Read(dest, 1), 0);
  EXPECT_EQ(rx.Read(dest, 0), 0);
  EXPECT_EQ(dest[0], 9);
}

TEST(RxRingBuffer, ReadsOldestFirstAndAtMostWhatIsStored) {
  RxRingBuffer rx;
  const uint8_t bytes[] = {0x7E, 0x32, 0x31};
  rx.Write(bytes, 3);
  uint8_t one = 0;
  EXPECT_EQ(rx.Read(&one, 1), 1);
  EXPECT_EQ(one, 0x7E);
  EXPECT_EQ(rx.Count(), 2);
  uint8_t dest[5] = {0, 0, 0, 7, 7};
  EXPECT_EQ(rx.Read(dest, 5), 2);
  EXPECT_EQ(dest[0], 0x32);
  EXPECT_EQ(dest[1], 0x31);
  EXPECT_EQ(dest[2], 0);  // beyond the copied bytes: untouched
  EXPECT_EQ(rx.Count(), 0);
}

TEST(RxRingBuffer, WrapsAroundInWrittenOrder) {
  RxRingBuffer rx;
  const auto first = Sequence(0, 150);
  rx.Write(first.data(), 150);
  std::vector<uint8_t> sink(150);
  EXPECT_EQ(rx.Read(sink.data(), 150), 150);
  const auto second = Sequence(100, 100);  // slots 150..199 and 0..49
  rx.Write(second.data(), 100);
  EXPECT_EQ(ReadAll(rx), second);
  EXPECT_EQ(rx.Head(), 50);
}

TEST(RxRingBuffer, HoldsExactlyCapacityInOrder) {
  RxRingBuffer rx;
  const auto bytes = Sequence(1, 200);
  rx.Write(bytes.data(), 200);
  EXPECT_EQ(rx.Count(), 200);
  EXPECT_EQ(ReadAll(rx), bytes);
}

TEST(RxRingBuffer, FullBufferDropsOldestByte) {
  const struct { int capacity, written; } cases[] = {{200, 201}, {200, 450}, {5, 12}, {2, 7}};
  for (const auto& c : cases) {
    RxRingBuffer rx(c.capacity);
    const auto bytes = Sequence(0, c.written);
    rx.Write(bytes.data(), 3);  // one read first, so head is not at slot 0
    uint8_t b = 0;
    rx.Read(&b, 1);
    rx.Write(bytes.data() + 3, c.written - 3);
    const int kept = std::min(c.capacity, c.written - 1);
    EXPECT_EQ(rx.Count(), kept);
    // The newest bytes survive, in arrival order.
    EXPECT_EQ(ReadAll(rx), Sequence(c.written - kept, kept)) << c.capacity << "/" << c.written;
  }
}

TEST(RxRingBuffer, ZeroAndNegativeCountsChangeNothing) {
  RxRingBuffer rx;
  const uint8_t bytes[] = {1, 2};
  rx.Write(bytes, 2);
  rx.Write(bytes, 0);
  rx.Write(bytes, -5);
  uint8_t dest = 0;
  EXPECT_EQ(rx.Read(&dest, 0), 0);
  EXPECT_EQ(rx.Read(&dest, -1), 0);
  EXPECT_EQ(rx.Count(), 2);
}

TEST(RxRingBuffer, CapacityIsClampedToStorage) {
  EXPECT_EQ(RxRingBuffer(1000).Capacity(), RxRingBuffer::kStorage);
  EXPECT_EQ(RxRingBuffer(0).Capacity(), 1);
  EXPECT_EQ(RxRingBuffer(-3).Capacity(), 1);
}

void Put(RxRingBuffer& rx, const std::string& text, int64_t at = 0) {
  rx.Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), at);
}

// What the ring tells a rule: the bytes held in one piece, oldest first,
// however they wrapped around.
TEST(RxRingBuffer, ARuleIsToldTheBytesHeldOldestFirstAcrossTheWrap) {
  static std::string told;
  const Awaited record = [](std::span<const uint8_t> held) {
    told.assign(held.begin(), held.end());
    return static_cast<int32_t>(held.size());
  };
  RxRingBuffer rx(8);
  EXPECT_EQ(rx.StillToCome(record), 0);
  EXPECT_EQ(told, "");
  Put(rx, "abcdef");
  uint8_t taken[4];
  rx.Read(taken, 4);
  Put(rx, "ghijkl");  // wraps around the end of the storage
  EXPECT_EQ(rx.StillToCome(record), 8);
  EXPECT_EQ(told, "efghijkl");
}

TEST(RxRingBuffer, EachByteKeepsTheTimeItArrived) {
  RxRingBuffer rx;
  Put(rx, "~21", 100);
  Put(rx, "\r", 140);
  uint8_t bytes[4];
  int64_t at[4];
  ASSERT_EQ(rx.Read(bytes, 4, at), 4);
  EXPECT_EQ(at[0], 100);
  EXPECT_EQ(at[2], 100);
  EXPECT_EQ(at[3], 140);
}

// The waits below are for what the transaction awaits: a whole frame.
TEST(RxRingBuffer, AWaitForAFrameWakesWhenTheLastPieceArrivesNotBefore) {
  RxRingBuffer rx;
  // A deadline far away: the wait can only end by the frame becoming whole.
  const auto never = std::chrono::steady_clock::now() + std::chrono::hours(1);
  std::thread line([&] {
    for (const char* piece : {"xx", "~2101", "6000", "\r"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Put(rx, piece);
    }
  });
  EXPECT_TRUE(rx.WaitFor(&FrameCharsToGo, never));
  line.join();
  EXPECT_EQ(rx.Count(), 12);
}

TEST(RxRingBuffer, AWaitForAFrameEndsAtItsDeadlineOrWhenInterrupted) {
  RxRingBuffer rx;
  Put(rx, "~2101");  // begun, never ended
  EXPECT_FALSE(rx.WaitFor(&FrameCharsToGo, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
  std::atomic<bool> returned{false};
  std::thread stopper([&] {
    while (!returned) {  // until the wait has begun and seen one
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      rx.Interrupt();
    }
  });
  EXPECT_FALSE(rx.WaitFor(&FrameCharsToGo, std::chrono::steady_clock::now() + std::chrono::hours(1)));
  returned = true;
  stopper.join();
}

// The quiet-line guard wakes for any byte, a frame or not.
TEST(RxRingBuffer, WaitForBytesWakesAtTheFirstByteItsDeadlineOrAnInterrupt) {
  RxRingBuffer rx;
  EXPECT_FALSE(rx.WaitForBytes(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
  std::thread unit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Put(rx, "D7");
  });
  EXPECT_TRUE(rx.WaitForBytes(std::chrono::steady_clock::now() + std::chrono::hours(1)));
  unit.join();
  uint8_t taken[4];
  rx.Read(taken, 4);
  std::atomic<bool> returned{false};
  std::thread stopper([&] {
    while (!returned) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      rx.Interrupt();
    }
  });
  EXPECT_FALSE(rx.WaitForBytes(std::chrono::steady_clock::now() + std::chrono::hours(1)));
  returned = true;
  stopper.join();
}

}  // namespace
}  // namespace zelvan
