// The one thread that owns the line. Every transaction runs here, one at a
// time, from a first-in first-out queue of jobs: the console's presses, the
// windows' writes, the command-line console's commands, opening and
// closing the port. While polling is on, the poll cycle's reads run in
// order and queued jobs are taken between two of them; pause, resume and
// stop take effect between transactions only, so nothing is left half done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zelvan {

class LineWorker {
 public:
  using Job = std::function<void()>;
  using PollStep = std::function<void(uint8_t cid2)>;
  // One poll transaction for the `unit`-th unit of the line's list; false
  // passes over the rest of that unit's reads in this cycle.
  using UnitStep = std::function<bool(int unit, uint8_t cid2)>;
  using ThreadFactory = std::function<std::thread(std::function<void()>)>;

  // `step` runs one poll transaction on the worker. `factory` makes the
  // thread (tests give one that fails); by default a std::thread.
  explicit LineWorker(PollStep step, ThreadFactory factory = {});
  explicit LineWorker(UnitStep step, ThreadFactory factory = {});
  ~LineWorker();  // Stop()
  LineWorker(const LineWorker&) = delete;
  LineWorker& operator=(const LineWorker&) = delete;

  // The thread starts with the first job or poll; false when the system
  // gave no thread (the job is dropped).
  bool Post(Job job);
  // Runs `job` on the worker and returns once it has run; at once when
  // called on the worker. For callers that serve no window (the
  // command-line console, tests): false when it could not run.
  bool Call(const Job& job);
  bool OnWorker() const;

  // Goes on with the code after the last one sent. cycles >= 0: polling
  // turns itself off after that many whole cycles from now.
  bool StartPolling(int cycles = -1);
  void PausePolling();
  // The next start begins the cycle with its first code.
  void RestartCycle();
  // A cycle polls `units` units (at least 1) in turn, each its reads; the
  // next start begins the cycle again.
  void SetUnits(int units);
  bool Polling() const;
  // On: polling stays on, with its place in the cycle and the cycles left,
  // but no step runs until it is off again (the port is away). A start or
  // a pause ends it.
  void HoldPolling(bool on);
  int CompletedCycles() const;
  // Blocks until polling is off: paused, its cycles done, or stopped.
  void WaitPollingOff();
  // Blocks until every job posted so far, and the poll transaction under
  // way, have run (tests, shutdown).
  void Drain();

  // Ends after the job or transaction under way; later jobs are dropped.
  void Stop();
  // Stop without the join: the owner can then cut a wait short.
  void RequestStop();
  bool Stopping() const;

 private:
  bool EnsureThread();  // under mutex_
  void Run();
  bool PollDue() const { return polling_ && !held_ && !stop_; }
  void AfterPollStep(bool unitGoesOn);

  UnitStep step_;
  ThreadFactory factory_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;      // the worker's: work arrived, stop
  std::condition_variable idle_;    // callers': a job ran, polling went off
  std::deque<Job> jobs_;
  uint64_t posted_ = 0;   // jobs ever queued
  uint64_t done_ = 0;     // jobs run or dropped
  bool stop_ = false;
  bool polling_ = false;
  bool held_ = false;
  int cycleLimit_ = -1;
  int completedCycles_ = 0;
  int next_ = 0;  // index into the poll cycle: unit * codes + code
  int units_ = 1;
  std::thread thread_;
  std::thread::id id_;
};

}  // namespace zelvan
