/*
 * Passes request preparation and answer decoding to the protocol functions over one shared set of
 * records, and counts written characters instead of sending them.
 */
#include "BenchOwner.h"

#include <algorithm>

#include "protocol/CommandSet.h"

namespace zelvan::bench {

int BenchOwner::PrepareInfo(uint8_t cid2) {
  return zelvan::PrepareInfo(cid2, records_.settings, records_.command);
}

int BenchOwner::Write(const uint8_t*, int n) {
  written_ += n;
  return n;
}

void BenchOwner::StoreReceived(const uint8_t* bytes, int n) {
  // A negative n copies nothing, and one beyond the array's size is cut to it.
  std::copy_n(bytes, std::clamp(n, 0, static_cast<int>(records_.received.size())),
              records_.received.begin());
}

void BenchOwner::DecodeResponse(uint8_t cid2) { zelvan::DecodeResponse(cid2, records_); }

}  // namespace zelvan::bench
