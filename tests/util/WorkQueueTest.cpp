#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "util/WorkQueue.h"

namespace zelvan {
namespace {

std::vector<int> Drain(WorkQueue<int>& queue) {
  std::vector<int> items;
  while (std::optional<int> item = queue.TryPop()) items.push_back(*item);
  return items;
}

TEST(WorkQueue, AFullQueueDropsItsOldestDroppableItemFirstAndCountsIt) {
  // Even numbers may give way; odd ones are kept while an even one is queued.
  WorkQueue<int> queue({3, [](const int& n) { return n % 2 == 0; }});
  for (int n : {1, 2, 3, 4}) queue.Push(n);  // 2 goes
  queue.Push(5);                             // 4 goes
  EXPECT_EQ(queue.Dropped(), 2u);
  queue.Push(7);  // nothing may give way: the oldest goes, the bound holds
  EXPECT_EQ(queue.Dropped(), 3u);
  EXPECT_EQ(Drain(queue), (std::vector<int>{3, 5, 7}));
}

TEST(WorkQueue, AnUnboundedQueueNeverDrops) {
  WorkQueue<int> queue;
  for (int n = 0; n < 20000; ++n) queue.Push(n);
  EXPECT_EQ(queue.Dropped(), 0u);
  EXPECT_EQ(queue.Size(), 20000u);
}

TEST(WorkQueue, TheWorkerTakesEveryItemInOrderAndStepsOnceMoreWhenStopped) {
  WorkQueue<int> queue;
  std::vector<int> taken;  // worker only until Stop returns
  bool lastStepSawStop = false;
  queue.Start([&](WorkQueue<int>& q) -> WorkQueue<int>::Wait {
    while (std::optional<int> item = q.TryPop()) taken.push_back(*item);
    lastStepSawStop = q.Stopping();
    return std::nullopt;
  });
  std::vector<int> pushed;
  for (int n = 0; n < 1000; ++n) {
    queue.Push(n);
    pushed.push_back(n);
  }
  queue.Stop();
  EXPECT_EQ(taken, pushed);
  EXPECT_TRUE(lastStepSawStop);
}

TEST(WorkQueue, AStepIsCalledAgainAfterTheWaitItReturnedWithoutAnyPush) {
  WorkQueue<int> queue;
  std::atomic<int> steps{0};
  std::mutex mutex;
  std::condition_variable enough;
  queue.Start([&](WorkQueue<int>&) -> WorkQueue<int>::Wait {
    if (++steps >= 3) enough.notify_all();
    return std::chrono::milliseconds(1);
  });
  std::unique_lock lock(mutex);
  EXPECT_TRUE(enough.wait_for(lock, std::chrono::seconds(5), [&] { return steps >= 3; }));
  lock.unlock();
  queue.Stop();
}


// A batching worker, and the sizes of the batches its steps took.
struct BatchWorker {
  explicit BatchWorker(WorkQueue<int>::Batch batch) : queue({}, batch) {
    queue.Start([this](WorkQueue<int>& q) -> WorkQueue<int>::Wait {
      const std::vector<int> items = Drain(q);
      std::lock_guard lock(mutex);
      if (!items.empty()) batches.push_back(items.size());
      taken += items.size();
      changed.notify_all();
      return std::nullopt;
    });
  }
  // True once `count` items are taken, within 5 s.
  bool WaitTaken(size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return taken >= count; });
  }
  std::vector<size_t> Batches() {
    std::lock_guard lock(mutex);
    return batches;
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<size_t> batches;
  size_t taken = 0;
  WorkQueue<int> queue;  // last: its thread stops first
};

TEST(WorkQueue, ABatchingQueueWakesItsWorkerWhenTheThresholdIsReachedWithOneStepForAll) {
  BatchWorker worker({std::chrono::hours(1), 3});  // the tick never comes in the test
  for (int n = 0; n < 3; ++n) worker.queue.Push(n);
  ASSERT_TRUE(worker.WaitTaken(3));
  EXPECT_EQ(worker.Batches(), (std::vector<size_t>{3}));
}

TEST(WorkQueue, ABatchingQueueHandsOverItsItemsByTheTickOrWhenSettled) {
  {
    BatchWorker worker({std::chrono::milliseconds(5), 100});  // the tick: below the threshold
    worker.queue.Push(1);
    EXPECT_TRUE(worker.WaitTaken(1));
  }
  BatchWorker worker({std::chrono::hours(1), 100});
  worker.queue.Push(1);
  worker.queue.Push(2);
  worker.queue.Settle();  // a batch that someone waits for is due at once
  EXPECT_EQ(worker.Batches(), (std::vector<size_t>{2}));
}

}  // namespace
}  // namespace zelvan
