// Another master's exchanges, told from the frames a listener hears: a
// request carries CID2 where an answer carries RTN; an answer belongs to
// the request before it when it comes from that address within the
// request's wait, and a request repeated after a failed attempt is that
// master's retry. Each exchange goes to the records as our own
// transactions do (sent, attempt, decoded by the keeper, outcome), marked
// heard; what fits no exchange (an answer with no request, a late one,
// noise, a frame that cannot be read) goes as a stray. Pure: times come
// in with the frames and with Advance, nothing is read or waited for.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "transaction/AttemptSubscriber.h"
#include "transaction/HeardScanner.h"

namespace zelvan {

class HeardPairer {
 public:
  // An answer's arrival is stamped when it is read: this much later than
  // the wait still counts as in time, and a wait is over for Advance only
  // by as much after it.
  static constexpr int kSlackMs = 30;
  // Frames longer than any command's request or answer are no exchange's.
  static constexpr int kLongestFrame = 18 + 2 * 100;
  // A transaction whose last attempt failed stays open for a retry this
  // long past the master's wait (fast mode's quiet-line guard is the wait
  // plus its gap).
  static constexpr int kRetryMs = 1000;

  // `records` gets the heard records; `waitMs` is the foreign master's
  // wait for an answer (the fixed wait of the line's rate).
  HeardPairer(AttemptSubscriber& records, int waitMs) : records_(records), waitMs_(waitMs) {}

  // A frame or noise, in arrival order; `utcMinusSteadyMs` turns steady
  // times into the records' UTC.
  void Take(const HeardFrameBytes& heard, int64_t utcMinusSteadyMs);
  // Nothing more came up to `nowMs` (steady): a wait that is over makes
  // its request unanswered, a quiet line closes a failed transaction.
  void Advance(int64_t nowMs, int64_t utcMinusSteadyMs);
  // The listening ended: whatever is open is settled, a request still
  // within its wait as stopped.
  void Finish(int64_t nowMs, int64_t utcMinusSteadyMs);
  int WaitMs() const { return waitMs_; }
  // A request is waiting for its answer: of two frames heard in the same
  // millisecond on two directions, the answer then came first.
  bool AwaitsAnswer() const { return pending_.has_value(); }

 private:
  struct Heard {
    std::vector<uint8_t> chars;
    uint8_t address = 0;
    uint8_t command = 0;
    int64_t eoiMs = 0;
    int64_t utcMs = 0;
  };
  struct OpenTransaction {
    uint64_t id = 0;
    std::vector<uint8_t> request;
    uint8_t address = 0;
    uint8_t command = 0;
    int attempts = 0;
    ParseResult last = ParseResult::kNoFrame;
    int64_t endedMs = 0;  // steady: when its last attempt ended
  };

  void TakeRequest(Heard request, ParseResult check);
  void TakeAnswer(Heard answer);
  void Stray(StrayKind kind, const Heard& frame, ParseResult check, int32_t afterMs = -1,
             uint8_t command = 0);
  void Noise(int bytes, int64_t utcMs);
  // The attempt of the pending request ends: with `answer` or with none.
  void EndAttempt(const Heard* answer, ParseResult result, int64_t endedMs);
  void EndTransaction(TransactionEnd end);

  AttemptSubscriber& records_;
  int waitMs_;
  uint64_t lastId_ = 0;
  std::optional<Heard> pending_;         // a request awaiting its answer
  std::optional<Heard> unanswered_;      // the last whose wait ran out: a late answer is its
  std::optional<OpenTransaction> open_;  // retries may follow
};

}  // namespace zelvan
