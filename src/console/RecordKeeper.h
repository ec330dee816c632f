// The unit's records as the console keeps them: the settings a request is
// built from, the INFO of the last valid answer and what it decoded to.
// A subscriber like any other: a valid answer's record stores its INFO and
// decodes it, and the decoded answer goes back into the stream, after the
// record it came from. Readers get copies; one short lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <mutex>

#include "protocol/DeviceRecords.h"
#include "transaction/AttemptSubscriber.h"
#include "transaction/Request.h"
#include "util/UtcClock.h"

namespace zelvan {

class RecordKeeper final : public AttemptSubscriber {
 public:
  // Decoded answers go to `decoded` (the stream this keeper listens to).
  RecordKeeper(AttemptSubscriber& decoded, const UtcClock& clock);

  // The request for `cid2` at `address`, its INFO from the settings (and
  // the command byte a write left there).
  Request MakeRequest(uint8_t address, uint8_t cid2);

  // The console's records: its settings, with what the unit that answered
  // last decoded to.
  DeviceRecords Snapshot() const;
  // What the unit at `address` decoded to (its settings are the console's);
  // nullopt before its first valid answer.
  std::optional<DeviceRecords> UnitSnapshot(uint8_t address) const;
  void Edit(const std::function<void(DeviceRecords&)>& edit);

  void OnAttempt(const AttemptRecord& record) override;

 private:
  // ReceivedInfo holds 100 bytes; whatever a longer INFO carries past them
  // is dropped rather than written beyond it. Older bytes past the new ones
  // stay, as the console always kept them.
  static void StoreInfo(const AttemptRecord& record, DeviceRecords& into);

  AttemptSubscriber& decoded_;
  const UtcClock& clock_;
  mutable std::mutex mutex_;  // never held across a call out
  DeviceRecords records_;
  // Per address, so a line with several units never mixes one unit's
  // values into another's (at most 256 entries).
  std::map<uint8_t, DeviceRecords> units_;
};

}  // namespace zelvan
