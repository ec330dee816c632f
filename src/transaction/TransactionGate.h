// At most one transaction at a time, from any thread. A waiter can be
// given work to do while it waits (the user-interface thread serves the
// running transaction's display calls), so neither thread waits for the
// other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zelvan {

class TransactionGate {
 public:
  // Blocks until no transaction runs, then marks one running. While
  // blocked, runs `serve` (if given) after every Wake(). The holder asking
  // again would wait for itself forever: that is a programming error,
  // reported on stderr, and the program aborts rather than hang.
  void Acquire(const std::function<void()>& serve = {});
  void Release();
  // Tells a blocked Acquire to run its `serve` once more.
  void Wake();
  bool Busy() const;

  class Hold {
   public:
    Hold(TransactionGate& gate, const std::function<void()>& serve = {}) : gate_(gate) {
      gate_.Acquire(serve);
    }
    ~Hold() { gate_.Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    TransactionGate& gate_;
  };

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool busy_ = false;
  std::thread::id holder_;
  uint64_t wakeups_ = 0;
  // Tickets hand the gate over in arrival order, so a thread that releases
  // and at once acquires again (the poll thread) cannot starve a waiter.
  uint64_t nextTicket_ = 0;
  uint64_t serving_ = 0;
};

}  // namespace zelvan
