// A queue with a thread of its own, for whatever must not slow the thread
// that produces: disk writers, network publishers. Push never waits for the
// worker. Each user says what a full queue means: no bound at all (nothing
// may be lost, as a recording), or a bound where the oldest item that may
// give way goes first, counted.
//
// The worker calls `step` after each push (several pushes may share one
// call) and whenever the wait `step` returned has passed; `step` takes items
// with TryPop at its own pace and may leave them queued (a publisher that is
// not connected). After Stop() is asked, `step` runs once more with
// Stopping() true, to write out or flush what it can, and the thread ends.
// A producer that must know its items were handled (a recording's promise
// that a row is in the file before the next attempt) waits in Settle().
//
// A worker that only needs its items soon, not at once (a publisher at a
// line's pace), asks for batches: a push then wakes it only when the queue
// reaches `threshold`, or once a tick after the first item it has not seen,
// so a batch of records costs one wake-up in place of one each.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zelvan {

template <typename T>
class WorkQueue {
 public:
  struct FullPolicy {
    size_t capacity = 0;  // 0: no bound, nothing is ever dropped
    // Which queued items may give way when the queue is full, oldest first.
    // When none may, the oldest item goes: the bound holds in every case.
    std::function<bool(const T&)> mayDrop;
  };
  // How long the worker waits for a push before calling `step` again;
  // nullopt waits for a push (or Stop) only.
  using Wait = std::optional<std::chrono::milliseconds>;
  using Step = std::function<Wait(WorkQueue&)>;
  struct Batch {
    std::chrono::milliseconds tick{0};  // 0: every push wakes the worker
    size_t threshold = 1;               // this many queued wake it at once
  };

  explicit WorkQueue(FullPolicy policy = {}, Batch batch = {})
      : policy_(std::move(policy)), batch_(batch) {}
  ~WorkQueue() { Stop(); }
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Starts the worker thread, whose first step comes at once; once only.
  void Start(Step step) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    stopping_ = false;
    ended_ = false;
    pushed_ = true;
    thread_ = std::thread([this, step = std::move(step)] { Run(step); });
  }

  // Any thread: queue and return.
  void Push(T item) {
    bool wake = true;
    {
      std::lock_guard lock(mutex_);
      Add(std::move(item));
      if (Batching() && items_.size() < batch_.threshold) {
        wake = Due(Clock::now() + batch_.tick);
      } else {
        pushed_ = true;
      }
    }
    if (wake) wake_.notify_one();
  }
  // Blocks until every item pushed before is taken and the step that took
  // it has returned; at once once the worker has ended. Only for a step
  // that takes every item it is woken for.
  void Settle() {
    std::unique_lock lock(mutex_);
    if (Batching() && !items_.empty()) {
      pushed_ = true;  // the batch is due now: someone waits for it
      wake_.notify_one();
    }
    settled_.wait(lock, [this] { return ended_ || (items_.empty() && !stepping_); });
  }

  // Worker: the oldest item, if any.
  std::optional<T> TryPop() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    return item;
  }

  // Asks the worker to finish (one last step) and waits for it.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

  // Wakes the worker for a step, as a push would (a timer of its own, a
  // change of settings).
  void Nudge() {
    {
      std::lock_guard lock(mutex_);
      pushed_ = true;
    }
    wake_.notify_one();
  }

  bool Stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
  }
  size_t Size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }
  uint64_t Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
  }

 private:
  using Clock = std::chrono::steady_clock;

  bool Batching() const { return batch_.tick.count() > 0; }
  // Under the lock: the worker must step by `due`. True when it sleeps past
  // it and must be woken to shorten its sleep; once a batch at most.
  bool Due(Clock::time_point due) {
    if (due >= due_) return false;
    due_ = due;
    return sleepUntil_ > due;
  }

  void Add(T item) {
    if (policy_.capacity > 0 && items_.size() >= policy_.capacity) DropOne();
    items_.push_back(std::move(item));
  }

  void DropOne() {
    auto victim = items_.begin();
    if (policy_.mayDrop) {
      for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (policy_.mayDrop(*it)) {
          victim = it;
          break;
        }
      }
    }
    items_.erase(victim);
    ++dropped_;
  }

  void Run(const Step& step) {
    Wait wait;
    for (bool last = false; !last;) {
      {
        std::unique_lock lock(mutex_);
        Sleep(lock, wait ? Clock::now() + *wait : Clock::time_point::max());
        pushed_ = false;
        last = stopping_;
        stepping_ = true;
      }
      wait = step(*this);
      {
        std::lock_guard lock(mutex_);
        stepping_ = false;
        ended_ = last;
      }
      settled_.notify_all();
    }
  }

  // Until a push, a stop, `until` or a batch's due time, whichever first.
  void Sleep(std::unique_lock<std::mutex>& lock, Clock::time_point until) {
    while (!pushed_ && !stopping_) {
      const Clock::time_point end = std::min(until, due_);
      if (end != Clock::time_point::max() && Clock::now() >= end) break;
      sleepUntil_ = end;
      if (end == Clock::time_point::max()) wake_.wait(lock);
      else wake_.wait_until(lock, end);
    }
    sleepUntil_ = Clock::time_point::min();  // awake: a push needs no wake
    due_ = Clock::time_point::max();         // the step takes what is queued
  }

  const FullPolicy policy_;
  const Batch batch_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable settled_;  // a step returned
  std::deque<T> items_;
  uint64_t dropped_ = 0;
  bool pushed_ = false;
  bool stopping_ = false;
  bool stepping_ = false;
  bool ended_ = false;
  Clock::time_point due_ = Clock::time_point::max();        // a batch is due
  Clock::time_point sleepUntil_ = Clock::time_point::min();  // the worker's sleep ends
  std::thread thread_;
};

}  // namespace zelvan
