// The endless poll of the six read commands on a thread of its own.
// Pauses and stops take effect between two transactions only, so the gate
// is never held by a paused thread and no request is left half done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zelvan {

class PollThread {
 public:
  using Transact = std::function<int(uint8_t cid2)>;

  // cycles < 0: forever; otherwise the thread ends after that many whole
  // cycles. Created running.
  explicit PollThread(Transact transact, int cycles = -1);
  ~PollThread();  // Stop() without serving

  void Pause();   // returns at once; takes effect at the next boundary
  void Resume();  // goes on with the code after the last one sent
  bool Paused() const;
  // Ends the thread at the next boundary and joins it, running `serve`
  // while waiting so a transaction under way can finish its display calls.
  void Stop(const std::function<void()>& serve = {});
  // Blocks until the thread ended by itself (cycle limit) or was stopped.
  void WaitFinished(const std::function<void()>& serve = {});
  int CompletedCycles() const;
  // Tells a Stop or WaitFinished under way to run its `serve` once more.
  void Wake();
  // True while a pause holds the thread at a boundary.
  bool Parked() const;
  // True once the thread has ended (cycle limit or Stop).
  bool Finished() const;

 private:
  void Run();
  bool NextCode(uint8_t& code);
  bool Advance();
  void WaitUntilFinished(const std::function<void()>& serve);

  Transact transact_;
  int cycleLimit_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool paused_ = false;
  bool stop_ = false;
  bool finished_ = false;
  int completedCycles_ = 0;
  int next_ = 0;  // index into the poll cycle
  bool parked_ = false;
  uint64_t wakeups_ = 0;
  std::thread thread_;
};

}  // namespace zelvan
