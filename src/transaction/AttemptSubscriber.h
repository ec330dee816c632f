// Told of every attempt and every decoded answer, on the line worker's
// thread, in the order they happen. Implementations return quickly and
// never wait for the user-interface thread.
#pragma once

#include "transaction/AttemptRecord.h"

namespace zelvan {

class AttemptSubscriber {
 public:
  virtual ~AttemptSubscriber() = default;
  virtual void OnAttempt(const AttemptRecord& record) = 0;
  // After the attempt record of the valid answer it came from.
  virtual void OnDecoded(const DecodedAnswer& /*answer*/) {}
  // Fast mode: bytes dropped from the line before a request was sent.
  virtual void OnDropped(const DroppedBytes& /*drop*/) {}
  // The port went away by itself (the unit hung up or the adapter was pulled).
  virtual void OnLinkLost(int64_t /*utcMs*/) {}
};

}  // namespace zelvan
