// The one answer to a request (Command), whoever made it: how it ended,
// the outcome of its last transaction, the record of every attempt (the
// failures of those before the last among them) and, when asked for, the
// records as it left them. Handed out at once by ConsoleCore::Submit and
// finished on the line worker once the request is over; a copy is the same
// reply. A thread that serves no window may wait for it, with a bound or a
// stop; a window never waits: it is told of the end (OnFinished) and
// hands that over to its own thread. Nothing is thrown; a request the
// worker drops unrun (a stop, the console going away) ends as stopped.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "protocol/DeviceRecords.h"
#include "transaction/AttemptRecord.h"

namespace zelvan {

enum class ReplyEnd : uint8_t {
  kPending,   // not over yet
  kAnswered,  // every transaction it asked for was answered
  kFailed,    // a transaction went unanswered after its attempts
  kStopped,   // a stop (or listening only) ended it or kept it from being sent
  kNotSent,   // nothing to send (no item selected), or no worker to send it
};

class Reply {
 public:
  using Finished = std::function<void(const Reply&)>;

  // Over before it began: kNotSent.
  Reply();
  // Under way: the console's side finishes it.
  static Reply Pending();
  // Over already, made from values: for a line that hands on a reply it
  // judged or scripted (a plan's), read as any reply the core finished.
  static Reply Made(ReplyEnd end, std::vector<AttemptRecord> attempts, bool linkLost = false,
                    std::optional<DeviceRecords> records = std::nullopt,
                    std::optional<TransactionOutcome> outcome = std::nullopt);

  bool IsFinished() const;
  ReplyEnd End() const;
  bool Answered() const { return End() == ReplyEnd::kAnswered; }
  // The last transaction's; none when nothing went on the line.
  std::optional<TransactionOutcome> Outcome() const;
  // Every attempt's record, in order.
  std::vector<AttemptRecord> Attempts() const;
  // The line had gone away by the end.
  bool LinkLost() const;
  // With Command::KeepRecords(): the records as the request left them.
  std::optional<DeviceRecords> Records() const;

  // Blocks until it is over; every request ends at its transactions'
  // deadlines or is dropped as stopped. Never on a window's thread.
  const Reply& Wait() const;
  // True when over within `bound` (or before `stop`).
  bool WaitFor(std::chrono::milliseconds bound, const std::stop_token& stop = {}) const;
  // True when over before `stop`.
  bool Wait(const std::stop_token& stop) const;
  // `done` runs once it is over: on the thread that finishes it (the line
  // worker: it returns at once and never waits for a window), or here and
  // now when it already is.
  void OnFinished(Finished done) const;
  // A request not begun yet will not be: true then (it ends as stopped
  // when its turn comes, or at once), false once it has begun.
  bool Cancel() const;

  // --- the console's side, on the line worker ---
  // False when cancelled: nothing is to be sent.
  bool Begin() const;
  void AddAttempt(const AttemptRecord& record) const;
  void SetOutcome(const std::optional<TransactionOutcome>& outcome) const;
  // Ends it (once: later calls change nothing) and tells who asked.
  void Finish(ReplyEnd end, bool linkLost = false, std::optional<DeviceRecords> records = std::nullopt) const;

 private:
  struct State;
  explicit Reply(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace zelvan
