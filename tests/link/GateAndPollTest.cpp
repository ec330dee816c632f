// The transaction gate and the poll thread, driven by fake transactions.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/PtyPair.h"
#include "protocol/CommandSet.h"
#include "transaction/PollThread.h"
#include "transaction/TransactionGate.h"

namespace zelvan {
namespace {

using test::WaitUntil;

// Calls queued for an owner thread, run when it serves (as a window does).
class OwnerQueue {
 public:
  // Queues `call` and waits at most 5 s for the owner to run it.
  bool RunOnOwner(std::function<void()> call) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The ticket is this call's place in the queue. Calls run first in, first out, so done_
    // reaching the ticket means this one has run: with two queued, done_ == 1 frees the first
    // caller and leaves the second waiting.
    const uint64_t ticket = ++queued_;
    calls_.push_back(std::move(call));
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return done_ >= ticket; });
  }
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!calls_.empty()) {
      auto call = std::move(calls_.front());
      calls_.pop_front();
      // Unlocked while the call runs, so other threads can queue more calls meanwhile; the loop
      // picks those up too. done_ rises after the call has returned, so a caller is not let go
      // while its own call is still running.
      lock.unlock();
      call();
      lock.lock();
      ++done_;
      cv_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> calls_;
  uint64_t queued_ = 0;
  uint64_t done_ = 0;
};

// Records the codes a poll thread sends; can hold one transaction open.
class FakeTransact {
 public:
  int operator()(uint8_t cid2) {
    std::unique_lock<std::mutex> lock(mutex_);
    codes_.push_back(cid2);
    // The code is already in codes_ here, so a held transaction shows up in Codes(). A holdCode_
    // of 0 holds nothing unless code 0 is sent.
    if (cid2 == holdCode_) {
      holdCode_ = 0;  // only the first time
      inside_ = true;
      cv_.notify_all();
      // Waits without a time limit until Release, giving up the mutex meanwhile so that the test
      // can call Codes() and Release().
      cv_.wait(lock, [&] { return released_; });
    }
    return 0;
  }
  void HoldAt(uint8_t cid2) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdCode_ = cid2;
  }
  bool WaitInside() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return inside_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }
  std::vector<uint8_t> Codes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return codes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<uint8_t> codes_;
  uint8_t holdCode_ = 0;
  bool inside_ = false;
  bool released_ = false;
};

TEST(TransactionGateTest, OnlyOneHolderAtATime) {
  TransactionGate gate;
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        TransactionGate::Hold hold(gate);
        const int now = ++inside;
        if (now > most) most = now;
        // Yielding inside the gate gives the other threads a chance to get in; if the gate let a
        // second one through, `inside` would reach 2 and `most` would show it.
        std::this_thread::yield();
        --inside;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_FALSE(gate.Busy());
}

TEST(TransactionGateTest, WaiterCarriesOutTheHoldersCallsSoNeitherWaitsForTheOther) {
  TransactionGate gate;
  OwnerQueue owner;
  const auto ownerId = std::this_thread::get_id();
  std::atomic<bool> ranOnOwner{false};
  std::atomic<bool> holderServed{false};
  std::thread holder([&] {
    TransactionGate::Hold hold(gate);
    // Like a poll transaction: its display call needs the owner thread.
    holderServed = owner.RunOnOwner([&] { ranOnOwner = std::this_thread::get_id() == ownerId; });
  });
  // Without this wait the test thread could take the gate first and be gone before the holder
  // makes its call. Nobody would then serve the queue and RunOnOwner would give up after 5 s.
  ASSERT_TRUE(WaitUntil([&] { return gate.Busy(); }));
  // While it waits, Acquire runs the function it was given, here on the owner thread. That carries
  // out the holder's call, which ends RunOnOwner, drops the holder's Hold and so frees the gate
  // for this thread.
  gate.Acquire([&] { owner.Serve(); });
  gate.Release();
  holder.join();
  EXPECT_TRUE(holderServed);
  EXPECT_TRUE(ranOnOwner);
}

TEST(TransactionGateTest, WaiterGetsTheGateBeforeTheHolderTakesItAgain) {
  TransactionGate gate;
  std::mutex mutex;
  std::vector<std::string> order;
  std::atomic<bool> waiting{false};
  gate.Acquire();
  std::thread waiter([&] {
    gate.Acquire([&] { waiting = true; });  // serves only once queued
    {
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back("waiter");
    }
    gate.Release();
  });
  // The gate must not be released before the waiter is queued, or this thread could take it back
  // unopposed and the order would prove nothing.
  ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
  // The poll thread's pattern: release and at once acquire for the next code.
  gate.Release();
  // The waiter is already queued, so this call has to let it through first and returns after the
  // waiter's own Release.
  gate.Acquire();
  {
    std::lock_guard<std::mutex> lock(mutex);
    order.push_back("holder");
  }
  gate.Release();
  waiter.join();
  // Read without the mutex, as the waiter has been joined and no other thread uses the list.
  EXPECT_EQ(order, (std::vector<std::string>{"waiter", "holder"}));
}

std::vector<uint8_t> Cycles(int n) {
  std::vector<uint8_t> codes;
  for (int i = 0; i < n; ++i) codes.insert(codes.end(), kPollCycle.begin(), kPollCycle.end());
  return codes;
}

TEST(TransactionGateDeathTest, HolderAskingAgainIsReportedAtOnceNotAHang) {
  // The threadsafe style runs the death test in a freshly started process instead of a plain fork,
  // which matters in a program that also starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TransactionGate gate;
        gate.Acquire();
        gate.Acquire();
      },
      "inside another");
}

TEST(PollThreadTest, RunsTheCycleInOrderAndEndsAtItsLimit) {
  // A limit of 0 is a valid case: the thread sends no code and still counts as finished.
  for (int cycles : {0, 1, 2}) {
    FakeTransact fake;
    PollThread poll([&](uint8_t c) { return fake(c); }, cycles);
    poll.WaitFinished();
    EXPECT_EQ(fake.Codes(), Cycles(cycles));
    EXPECT_EQ(poll.CompletedCycles(), cycles);
    EXPECT_TRUE(poll.Finished());
  }
}

TEST(PollThreadTest, PauseWaitsForTheBoundaryWithoutTheGateAndResumeGoesOnWithTheNextCode) {
  TransactionGate gate;
  FakeTransact fake;
  // The third code of the cycle, so the pause arrives in the middle of a transaction with two
  // already complete.
  fake.HoldAt(0x47);
  PollThread poll([&](uint8_t c) {
    TransactionGate::Hold hold(gate);
    return fake(c);
  });
  ASSERT_TRUE(fake.WaitInside());
  // Returns while the transaction is still held, which shows that Pause asks for the stop without
  // waiting for it; Parked turns true after the boundary.
  poll.Pause();
  EXPECT_FALSE(poll.Parked());  // the transaction under way goes on
  fake.Release();
  ASSERT_TRUE(WaitUntil([&] { return poll.Parked(); }));
  EXPECT_EQ(fake.Codes(), (std::vector<uint8_t>{0x42, 0x43, 0x47}));
  EXPECT_FALSE(gate.Busy());  // another thread can transact meanwhile

  poll.Resume();
  // Three codes were sent before the pause, so five means two more since Resume. The thread may
  // get further before Stop, hence the check of indexes 3 and 4 instead of the whole list.
  ASSERT_TRUE(WaitUntil([&] { return fake.Codes().size() >= 5; }));
  poll.Stop();
  const auto codes = fake.Codes();
  EXPECT_EQ(codes[3], 0x4D);
  EXPECT_EQ(codes[4], 0x82);
}

TEST(PollThreadTest, StopServesTheOwnerUntilTheTransactionUnderWayHasEnded) {
  OwnerQueue owner;
  FakeTransact fake;
  fake.HoldAt(0x42);
  std::atomic<int> served{0};
  std::atomic<bool> allServed{true};
  PollThread poll([&](uint8_t c) {
    fake(c);
    // A display call of this transaction, carried out by the owner.
    if (!owner.RunOnOwner([&] { ++served; })) allServed = false;
    return 0;
  });
  ASSERT_TRUE(fake.WaitInside());
  fake.Release();
  // The transaction under way needs the owner for its display call, and the owner is the thread
  // that sits in Stop. Serving the queue from inside Stop lets that call run; otherwise it would
  // time out and clear allServed.
  poll.Stop([&] { owner.Serve(); });
  EXPECT_TRUE(poll.Finished());
  EXPECT_TRUE(allServed);
  // Each transaction makes one owner call, so the two counts agree however many transactions ran
  // before the stop took effect.
  EXPECT_EQ(served.load(), static_cast<int>(fake.Codes().size()));
}

TEST(PollThreadTest, StopEndsAPausedThread) {
  FakeTransact fake;
  PollThread poll([&](uint8_t c) { return fake(c); });
  poll.Pause();
  ASSERT_TRUE(WaitUntil([&] { return poll.Parked(); }));
  poll.Stop();
  EXPECT_TRUE(poll.Finished());
  // Stop has to wake the parked thread, and a thread that has ended no longer counts as parked.
  EXPECT_FALSE(poll.Parked());
}

}  // namespace
}  // namespace zelvan
