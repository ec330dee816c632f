#include "console/LineWorker.h"

#include <system_error>

#include "protocol/CommandSet.h"

namespace zelvan {

namespace {
constexpr int kCycleLength = static_cast<int>(kPollCycle.size());
}  // namespace

LineWorker::LineWorker(PollStep step, ThreadFactory factory)
    : LineWorker(UnitStep([step = std::move(step)](int, uint8_t cid2) {
                   step(cid2);
                   return true;
                 }),
                 std::move(factory)) {}

LineWorker::LineWorker(UnitStep step, ThreadFactory factory)
    : step_(std::move(step)), factory_(std::move(factory)) {
  if (!factory_) factory_ = [](std::function<void()> run) { return std::thread(std::move(run)); };
}

LineWorker::~LineWorker() { Stop(); }

bool LineWorker::EnsureThread() {
  if (thread_.joinable()) return true;
  if (stop_) return false;
  try {
    thread_ = factory_([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  id_ = thread_.get_id();
  return thread_.joinable();
}

bool LineWorker::Post(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!EnsureThread()) return false;
    jobs_.push_back(std::move(job));
    ++posted_;
  }
  cv_.notify_all();
  return true;
}

bool LineWorker::Call(const Job& job) {
  if (OnWorker()) {
    job();
    return true;
  }
  bool ran = false;
  uint64_t ticket = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!EnsureThread()) return false;
    jobs_.push_back([&] { job(); ran = true; });
    ticket = ++posted_;
  }
  cv_.notify_all();
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return done_ >= ticket; });
  return ran;
}

bool LineWorker::OnWorker() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::this_thread::get_id() == id_;
}

void LineWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    cv_.wait(lock, [&] { return stop_ || !jobs_.empty() || PollDue(); });
    if (stop_) break;
    if (!jobs_.empty()) {
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // what it holds goes before the callers hear of it
      lock.lock();
      ++done_;
      idle_.notify_all();
      continue;
    }
    const uint8_t code = kPollCycle[static_cast<size_t>(next_ % kCycleLength)];
    const int unit = next_ / kCycleLength;
    lock.unlock();
    const bool unitGoesOn = step_(unit, code);
    lock.lock();
    AfterPollStep(unitGoesOn);
  }
  // Jobs never run are dropped; whoever waits for them is let go.
  done_ += jobs_.size();
  jobs_.clear();
  polling_ = false;
  idle_.notify_all();
}

void LineWorker::AfterPollStep(bool unitGoesOn) {
  if (!unitGoesOn) next_ = (next_ / kCycleLength + 1) * kCycleLength - 1;  // its last read
  next_ = (next_ + 1) % (kCycleLength * units_);
  if (next_ == 0) ++completedCycles_;
  if (cycleLimit_ >= 0 && completedCycles_ >= cycleLimit_) {
    polling_ = false;
    idle_.notify_all();
  }
}

bool LineWorker::StartPolling(int cycles) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!EnsureThread()) return false;
    cycleLimit_ = cycles;
    completedCycles_ = 0;
    polling_ = cycles != 0;
    // A start while the port is away waits, as the poll it replaces would,
    // until the port is back.
  }
  cv_.notify_all();
  return true;
}

void LineWorker::PausePolling() {
  std::lock_guard<std::mutex> lock(mutex_);
  polling_ = false;
  held_ = false;
  idle_.notify_all();
}

void LineWorker::HoldPolling(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = on;
  }
  cv_.notify_all();
}

void LineWorker::RestartCycle() {
  std::lock_guard<std::mutex> lock(mutex_);
  next_ = 0;
}

void LineWorker::SetUnits(int units) {
  std::lock_guard<std::mutex> lock(mutex_);
  units_ = units < 1 ? 1 : units;
  next_ = 0;
}

bool LineWorker::Polling() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return polling_;
}

int LineWorker::CompletedCycles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return completedCycles_;
}

void LineWorker::WaitPollingOff() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return !polling_; });
}

void LineWorker::Drain() {
  if (OnWorker()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;  // nothing ever ran
  }
  Call([] {});  // after every job before it and the poll step under way
}

void LineWorker::Stop() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    if (std::this_thread::get_id() != id_) ending = std::move(thread_);
  }
  cv_.notify_all();
  if (ending.joinable()) ending.join();
}

void LineWorker::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
}

bool LineWorker::Stopping() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

}  // namespace zelvan
