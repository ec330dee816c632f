/*
 * Runs the caller's transaction for one code of the poll cycle after another, looking at pause,
 * stop and the cycle limit only between two calls. Run alternates NextCode, which may park, and
 * Advance, which moves the index. One mutex guards the flags and counters, and it is free during a
 * transaction, so Pause or Wake need not wait for the line. The parked thread and those awaiting
 * its end share one condition variable, hence notify_all.
 */
#include "transaction/PollThread.h"

#include <chrono>

#include "protocol/CommandSet.h"

namespace zelvan {

namespace {
constexpr std::chrono::milliseconds kServePeriod{10};
constexpr int kCycleLength = static_cast<int>(kPollCycle.size());
}  // namespace

PollThread::PollThread(Transact transact, int cycles)
    : transact_(std::move(transact)), cycleLimit_(cycles) {
  // Started in the body, once every member that Run reads is initialised.
  thread_ = std::thread([this] { Run(); });
}

PollThread::~PollThread() { Stop(); }

void PollThread::Run() {
  uint8_t code = 0;
  while (NextCode(code)) {
    transact_(code);
    if (!Advance()) break;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  cv_.notify_all();
}

// Waits out a pause; false when the thread is to end instead.
bool PollThread::NextCode(uint8_t& code) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A limit of 0 ends the thread here before any transaction.
  if (cycleLimit_ >= 0 && completedCycles_ >= cycleLimit_) return false;
  if (paused_ && !stop_) {
    parked_ = true;
    cv_.notify_all();
    // A stop ends this wait too, so a paused thread needs no Resume before it can be joined.
    cv_.wait(lock, [&] { return !paused_ || stop_; });
    parked_ = false;
  }
  if (stop_) return false;
  code = kPollCycle[next_];
  return true;
}

// Moves to the next code; false when the cycle limit is reached.
bool PollThread::Advance() {
  std::lock_guard<std::mutex> lock(mutex_);
  next_ = (next_ + 1) % kCycleLength;
  // The index is back at 0 only after the last code, so a partly run cycle is not counted.
  if (next_ == 0) ++completedCycles_;
  return cycleLimit_ < 0 || completedCycles_ < cycleLimit_;
}

void PollThread::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  paused_ = true;
}

void PollThread::Resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = false;
  }
  cv_.notify_all();
}

bool PollThread::Paused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_;
}

bool PollThread::Parked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return parked_;
}

bool PollThread::Finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

int PollThread::CompletedCycles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return completedCycles_;
}

void PollThread::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakeups_;
  }
  cv_.notify_all();
}

void PollThread::Stop(const std::function<void()>& serve) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  WaitFinished(serve);
}

// Not to be called from inside transact_: finished_ is set only after that call returns. The
// joinable test lets the destructor follow an earlier Stop.
void PollThread::WaitFinished(const std::function<void()>& serve) {
  WaitUntilFinished(serve);
  if (thread_.joinable()) thread_.join();
}

void PollThread::WaitUntilFinished(const std::function<void()>& serve) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!finished_) {
    if (!serve) {
      cv_.wait(lock, [&] { return finished_; });
      break;
    }
    // The transaction under way may be waiting for this thread to carry
    // out its display calls; serve them, unlocked, until it has ended.
    const uint64_t seen = wakeups_;
    lock.unlock();
    serve();
    lock.lock();
    // The count was taken before serving, so a Wake during serve() ends this wait at once;
    // otherwise serve() runs again after 10 ms.
    cv_.wait_for(lock, kServePeriod, [&] { return finished_ || wakeups_ != seen; });
  }
}

}  // namespace zelvan
