/*
 * Holds a LineWorker to its order of work: jobs and poll reads run one at a time on its own
 * thread, and queued jobs go ahead of the next read. Most tests give the worker a step that writes
 * into a Journal, which the test thread reads back. Holding a step there gives the test a known
 * moment, a read under way, in which to post, pause or stop; letting it go shows what the worker
 * does at the boundary.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "protocol/CommandSet.h"
#include "console/LineWorker.h"

namespace zelvan {
namespace {

// What ran on the worker, in order; poll steps as "P<code>", jobs by name.
// A poll step can be held until the test lets it end.
class Journal {
 public:
  // The thread's id is stored under the same lock as the entry, so the two lists match index by
  // index.
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
    threads_.push_back(std::this_thread::get_id());
    cv_.notify_all();
  }
  void HoldSteps(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = hold;
    cv_.notify_all();
  }
  // The entry is made before the hold, and the lock is let go between the two, so for a moment a
  // step is recorded but not yet counted in inStep_. That is why AwaitEntries takes `held`: an
  // entry alone does not prove that the step has reached its wait.
  void Step(uint8_t code) {
    Add("P" + std::to_string(code));
    std::unique_lock<std::mutex> lock(mutex_);
    ++inStep_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return !hold_; });
    --inStep_;
  }
  // Waits until `n` entries were made and a step is held (when `held`).
  void AwaitEntries(size_t n, bool held = false) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return entries_.size() >= n && (!held || inStep_ > 0); });
  }
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  // Shared by waiters with different conditions (enough entries, the hold ended), so each change
  // wakes them all and each checks its own.
  std::condition_variable cv_;
  std::vector<std::string> entries_;
  std::vector<std::thread::id> threads_;
  bool hold_ = false;
  int inStep_ = 0;
};

std::string P(uint8_t code) { return "P" + std::to_string(code); }

TEST(LineWorker, RunsJobsInOrderOneAtATimeOnItsOwnThread) {
  // Declared before the worker and so destroyed after it: the step and the jobs refer to it from
  // the worker's thread.
  Journal journal;
  LineWorker worker([&](uint8_t c) { journal.Step(c); });
  for (const char* name : {"a", "b", "c"}) worker.Post([&journal, name] { journal.Add(name); });
  // Written on the worker's thread and read here only after the outer Call has returned. Were the
  // inner Call queued, it would wait behind the very job that makes it.
  bool nested = false;
  ASSERT_TRUE(worker.Call([&] {
    journal.Add("d");
    nested = worker.Call([&] { journal.Add("e"); });  // on the worker: runs at once
  }));
  EXPECT_TRUE(nested);
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  const auto threads = journal.Threads();
  for (const auto& id : threads) EXPECT_EQ(id, threads.front());
  EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(LineWorker, TakesQueuedJobsBetweenTwoPollTransactions) {
  Journal journal;
  LineWorker worker([&](uint8_t c) { journal.Step(c); });
  journal.HoldSteps(true);
  ASSERT_TRUE(worker.StartPolling());
  journal.AwaitEntries(1, true);  // the first read is under way
  worker.Post([&] { journal.Add("press"); });
  worker.Post([&] { journal.Add("press2"); });
  journal.HoldSteps(false);
  // Five entries are the first read, both jobs, the second read and one more. Polling runs freely
  // once the hold ends, so only the first four are compared.
  journal.AwaitEntries(5);
  worker.PausePolling();
  worker.Drain();
  const auto e = journal.Entries();
  ASSERT_GE(e.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 4),
            (std::vector<std::string>{P(kPollCycle[0]), "press", "press2", P(kPollCycle[1])}));
}

TEST(LineWorker, PauseTakesEffectAtTheBoundaryAndResumeGoesOnWithTheNextCode) {
  Journal journal;
  LineWorker worker([&](uint8_t c) { journal.Step(c); });
  journal.HoldSteps(true);
  worker.StartPolling();
  journal.AwaitEntries(1, true);
  worker.PausePolling();
  EXPECT_FALSE(worker.Polling());
  journal.HoldSteps(false);  // the read under way finishes
  worker.Call([] {});        // and no other starts after it
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{P(kPollCycle[0])}));
  worker.StartPolling();
  journal.AwaitEntries(2);
  worker.PausePolling();
  worker.Call([] {});
  // Only the second entry is checked, as more reads may have run before the pause took effect.
  EXPECT_EQ(journal.Entries()[1], P(kPollCycle[1]));
}

TEST(LineWorker, ACycleLimitTurnsPollingOffAfterWholeCycles) {
  Journal journal;
  LineWorker worker([&](uint8_t c) { journal.Step(c); });
  ASSERT_TRUE(worker.StartPolling(2));
  worker.WaitPollingOff();
  EXPECT_EQ(worker.CompletedCycles(), 2);
  const auto e = journal.Entries();
  ASSERT_EQ(e.size(), 2 * kPollCycle.size());
  // The index wraps at the end of a cycle: with six codes, i = 7 gives 7 % 6 = 1, the second code
  // of the second cycle.
  for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i], P(kPollCycle[i % kPollCycle.size()]));
}

// Three units a cycle, each its six reads; the second passes itself over
// after its first read, so a cycle is its one read between the others' six.
TEST(LineWorker, ACycleOfSeveralUnitsReadsEachInTurnAndPassesOverAUnitThatAsksIt) {
  std::mutex mutex;
  std::vector<std::string> steps;
  // Naming UnitStep picks the kind of step that is told its unit, counted from 0, and answers
  // whether to go on with it.
  LineWorker worker(LineWorker::UnitStep([&](int unit, uint8_t code) {
    std::lock_guard lock(mutex);
    steps.push_back(std::to_string(unit) + P(code));
    return unit != 1;
  }));
  worker.SetUnits(3);
  ASSERT_TRUE(worker.StartPolling(2));
  worker.WaitPollingOff();
  EXPECT_EQ(worker.CompletedCycles(), 2);
  // One cycle is 6 + 1 + 6 = 13 steps, so the two cycles make 26.
  std::vector<std::string> cycle;
  for (uint8_t code : kPollCycle) cycle.push_back("0" + P(code));
  cycle.push_back("1" + P(kPollCycle[0]));
  for (uint8_t code : kPollCycle) cycle.push_back("2" + P(code));
  std::vector<std::string> expected = cycle;
  expected.insert(expected.end(), cycle.begin(), cycle.end());
  std::lock_guard lock(mutex);
  EXPECT_EQ(steps, expected);
}

TEST(LineWorker, StopEndsAfterTheTransactionUnderWayAndDropsTheRest) {
  Journal journal;
  LineWorker worker([&](uint8_t c) { journal.Step(c); });
  journal.HoldSteps(true);
  worker.StartPolling();
  journal.AwaitEntries(1, true);
  // Starts true, so that the false checked below can only come from Call.
  bool ran = true;
  std::thread caller([&] { ran = worker.Call([&] { journal.Add("late"); }); });
  worker.Post([&] { journal.Add("dropped"); });
  // Stop gets a thread of its own, because the read it has to wait for is let go by this one.
  std::thread stopper([&] { worker.Stop(); });
  while (!worker.Stopping()) std::this_thread::yield();
  // Let go only once the stop is known to be asked; earlier, the worker could still take the
  // queued jobs at the boundary.
  journal.HoldSteps(false);
  stopper.join();
  caller.join();
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{P(kPollCycle[0])}));
  EXPECT_FALSE(ran);  // a caller waiting for a dropped job is let go
  EXPECT_FALSE(worker.Post([] {}));
}

// The second argument stands in for the making of the thread and throws as std::thread does when
// resources run out. Each call must turn that into false rather than let the exception out.
TEST(LineWorker, ReportsWhenTheSystemGivesNoThread) {
  LineWorker worker([](uint8_t) {}, [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_FALSE(worker.StartPolling());
  EXPECT_FALSE(worker.Post([] {}));
  EXPECT_FALSE(worker.Call([] {}));
  EXPECT_FALSE(worker.Polling());
}

}  // namespace
}  // namespace zelvan
