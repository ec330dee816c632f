// Takes the line's records (AttemptRecord.h) from one ordered stream. Every
// call comes in the order things happened, on the line worker's thread (a
// clear of the statistics on the thread that asks for it, in order between
// two records). An implementation returns at once: it keeps its state
// behind one short lock, hands out snapshots, and puts anything slow
// (disk, network) behind a queue of its own. It never waits for the
// user-interface thread.
#pragma once

#include "transaction/AttemptRecord.h"

namespace zelvan {

class AttemptSubscriber {
 public:
  virtual ~AttemptSubscriber() = default;
  virtual void OnAttempt(const AttemptRecord& record) = 0;
  // After the write, before the attempt's wait.
  virtual void OnSent(const SentRequest& /*sent*/) {}
  // After the attempt record of the valid answer it came from.
  virtual void OnDecoded(const DecodedAnswer& /*answer*/) {}
  // Fast mode: bytes dropped from the line before a request was sent.
  virtual void OnDropped(const DroppedBytes& /*drop*/) {}
  virtual void OnPort(const PortEvent& /*event*/) {}
  // The console's statistics were cleared.
  virtual void OnStatsCleared(int64_t /*utcMs*/) {}
  // A listener's: what it heard outside any exchange.
  virtual void OnStray(const HeardStray& /*stray*/) {}
  // After the record of the transaction's last attempt.
  virtual void OnTransaction(const TransactionOutcome& /*outcome*/) {}
  // Before the next request is written. A subscriber that promises its
  // records are stored by then waits here for its own thread; every other
  // has nothing to do.
  virtual void Settle() {}
};

}  // namespace zelvan
