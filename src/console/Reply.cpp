/*
 * Shares one request's progress between the worker that runs it and those who asked for it. Copies
 * point to one State, whose mutex guards every field. The worker calls Begin, adds attempts and an
 * outcome, then calls Finish, which wakes the waiters and runs the stored callbacks. The end
 * leaves kPending once and does not change again.
 */
#include "console/Reply.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace zelvan {

struct Reply::State {
  mutable std::mutex mutex;
  // The _any variant is needed because its waits accept a stop_token, which
  // std::condition_variable does not.
  std::condition_variable_any changed;
  ReplyEnd end = ReplyEnd::kPending;
  bool begun = false;
  bool cancelled = false;
  bool lost = false;
  std::optional<TransactionOutcome> outcome;
  std::vector<AttemptRecord> attempts;
  std::optional<DeviceRecords> records;
  std::vector<Finished> done;
};

Reply::Reply(std::shared_ptr<State> state) : state_(std::move(state)) {}

// No lock is needed, as no other copy of this state exists yet.
Reply::Reply() : state_(std::make_shared<State>()) { state_->end = ReplyEnd::kNotSent; }

Reply Reply::Pending() { return Reply(std::make_shared<State>()); }

Reply Reply::Made(ReplyEnd end, std::vector<AttemptRecord> attempts, bool linkLost,
                  std::optional<DeviceRecords> records, std::optional<TransactionOutcome> outcome) {
  Reply reply = Pending();
  reply.state_->begun = true;
  reply.state_->attempts = std::move(attempts);
  reply.state_->outcome = std::move(outcome);
  // Finishing with kPending would leave Wait blocked for good, so that value is turned into
  // kNotSent.
  reply.Finish(end == ReplyEnd::kPending ? ReplyEnd::kNotSent : end, linkLost, std::move(records));
  return reply;
}

bool Reply::IsFinished() const { return End() != ReplyEnd::kPending; }

ReplyEnd Reply::End() const {
  const std::lock_guard lock(state_->mutex);
  return state_->end;
}

std::optional<TransactionOutcome> Reply::Outcome() const {
  const std::lock_guard lock(state_->mutex);
  return state_->outcome;
}

std::vector<AttemptRecord> Reply::Attempts() const {
  const std::lock_guard lock(state_->mutex);
  return state_->attempts;
}

bool Reply::LinkLost() const {
  const std::lock_guard lock(state_->mutex);
  return state_->lost;
}

std::optional<DeviceRecords> Reply::Records() const {
  const std::lock_guard lock(state_->mutex);
  return state_->records;
}

const Reply& Reply::Wait() const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->end != ReplyEnd::kPending; });
  return *this;
}

bool Reply::WaitFor(std::chrono::milliseconds bound, const std::stop_token& stop) const {
  std::unique_lock lock(state_->mutex);
  // Returns the predicate's last value, so a reply that is over counts as true even if the stop or
  // the time limit came too.
  return state_->changed.wait_for(lock, stop, bound, [this] { return state_->end != ReplyEnd::kPending; });
}

bool Reply::Wait(const std::stop_token& stop) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait(lock, stop, [this] { return state_->end != ReplyEnd::kPending; });
}

void Reply::OnFinished(Finished done) const {
  {
    const std::lock_guard lock(state_->mutex);
    // Tested and stored under the lock Finish takes, so a callback is either in the list Finish
    // swaps out or sees the end here; it cannot be lost or run twice.
    if (state_->end == ReplyEnd::kPending) {
      state_->done.push_back(std::move(done));
      return;
    }
  }
  done(*this);
}

bool Reply::Cancel() const {
  const std::lock_guard lock(state_->mutex);
  // Cancel and Begin exclude each other under the mutex: whichever comes first wins. Cancelling
  // only sets a mark, and the end stays kPending until Finish is called.
  if (state_->begun) return false;
  state_->cancelled = true;
  return true;
}

bool Reply::Begin() const {
  const std::lock_guard lock(state_->mutex);
  if (state_->cancelled) return false;
  state_->begun = true;
  return true;
}

void Reply::AddAttempt(const AttemptRecord& record) const {
  const std::lock_guard lock(state_->mutex);
  state_->attempts.push_back(record);
}

void Reply::SetOutcome(const std::optional<TransactionOutcome>& outcome) const {
  const std::lock_guard lock(state_->mutex);
  state_->outcome = outcome;
}

void Reply::Finish(ReplyEnd end, bool linkLost, std::optional<DeviceRecords> records) const {
  std::vector<Finished> done;
  {
    const std::lock_guard lock(state_->mutex);
    if (state_->end != ReplyEnd::kPending) return;
    state_->end = end;
    state_->lost = linkLost;
    state_->records = std::move(records);
    done.swap(state_->done);
    state_->changed.notify_all();
  }
  // Run after the lock is released, since a callback will usually call End or Attempts, which take
  // the same mutex.
  for (Finished& d : done) d(*this);
}

}  // namespace zelvan
