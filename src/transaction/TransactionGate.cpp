#include "transaction/TransactionGate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zelvan {

namespace {
// A waiter also serves on this period, in case a Wake() went astray.
constexpr std::chrono::milliseconds kServePeriod{10};
}  // namespace

void TransactionGate::Acquire(const std::function<void()>& serve) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (busy_ && holder_ == std::this_thread::get_id()) {
    std::fputs("zelvan: a transaction was started inside another on the same thread\n", stderr);
    std::abort();
  }
  const uint64_t ticket = nextTicket_++;
  while (serving_ != ticket) {
    if (!serve) {
      cv_.wait(lock, [&] { return serving_ == ticket; });
      break;
    }
    // The serve runs unlocked: it may carry out display calls of the
    // running transaction, whose thread may meanwhile call Wake().
    const uint64_t seen = wakeups_;
    lock.unlock();
    serve();
    lock.lock();
    cv_.wait_for(lock, kServePeriod, [&] { return serving_ == ticket || wakeups_ != seen; });
  }
  busy_ = true;
  holder_ = std::this_thread::get_id();
}

void TransactionGate::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
    holder_ = std::thread::id();
    ++serving_;
  }
  cv_.notify_all();
}

void TransactionGate::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakeups_;
  }
  cv_.notify_all();
}

bool TransactionGate::Busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return busy_;
}

}  // namespace zelvan
