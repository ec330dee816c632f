#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace zelvan
