/*
 * Turns valid answers into decoded device values, kept once per unit address and once as a
 * console-wide view of the unit that answered last. An attempt's INFO bytes are stored in the
 * unit's entry, decoded there, copied to the console's records and then passed on as a decoded
 * answer. Requests take their INFO from the console's settings, and one mutex guards both sets of
 * records.
 */
#include "console/RecordKeeper.h"

#include <algorithm>
#include <array>

#include "protocol/CommandSet.h"
#include "protocol/FrameCodec.h"

namespace zelvan {

RecordKeeper::RecordKeeper(AttemptSubscriber& decoded, const UtcClock& clock)
    : decoded_(decoded), clock_(clock), records_(clock.Now()) {}

Request RecordKeeper::MakeRequest(uint8_t address, uint8_t cid2) {
  Request request;
  request.address = address;
  request.command = cid2;
  std::lock_guard lock(mutex_);
  const int n = PrepareInfo(cid2, records_.settings, records_.command);
  // A negative length gives an empty INFO and one past the buffer is cut to its size, so the copy
  // below stays inside records_.command.
  const int count = std::clamp(n, 0, static_cast<int>(records_.command.size()));
  request.info.assign(records_.command.begin(), records_.command.begin() + count);
  return request;
}

DeviceRecords RecordKeeper::Snapshot() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void RecordKeeper::Edit(const std::function<void(DeviceRecords&)>& edit) {
  std::lock_guard lock(mutex_);
  edit(records_);
}

std::optional<DeviceRecords> RecordKeeper::UnitSnapshot(uint8_t address) const {
  std::lock_guard lock(mutex_);
  const auto it = units_.find(address);
  if (it == units_.end()) return std::nullopt;
  DeviceRecords unit = it->second;
  unit.settings = records_.settings;
  unit.command = records_.command;
  return unit;
}

// Decoded in the answering unit's own records, which the console's then
// show whole: with one unit on the line both are the same.
void RecordKeeper::OnAttempt(const AttemptRecord& record) {
  DecodedAnswer answer;
  {
    std::lock_guard lock(mutex_);
    if (!record.protocolVersion.empty()) records_.info.protocolVersion = record.protocolVersion;
    // A failed attempt creates no entry, so UnitSnapshot keeps returning nullopt for an address
    // until its first valid answer.
    if (record.result != ParseResult::kOk && units_.count(record.address) == 0) return;
    // A unit heard first starts from nothing: never from another's values.
    DeviceRecords& unit = units_.try_emplace(record.address).first->second;
    if (!record.protocolVersion.empty()) unit.info.protocolVersion = record.protocolVersion;
    if (record.result != ParseResult::kOk) return;
    StoreInfo(record, unit);
    answer.refresh = DecodeResponse(record.command, unit);
    // Settings and command are left out of this copy: they are the console's own, and the next
    // request is built from them.
    records_.data = answer.data = unit.data;
    records_.alarms = answer.alarms = unit.alarms;
    records_.info = answer.info = unit.info;
    records_.received = unit.received;
  }
  // From here on the mutex is free: it is not recursive, so a subscriber that calls Snapshot from
  // OnDecoded would otherwise deadlock.
  answer.utcMs = clock_.NowMs();
  answer.address = record.address;
  answer.command = record.command;
  answer.heard = record.heard;
  decoded_.OnDecoded(answer);
}

void RecordKeeper::StoreInfo(const AttemptRecord& record, DeviceRecords& into) {
  const FrameCheck check = CheckFrame(record.answer.data(), static_cast<int>(record.answer.size()));
  std::array<uint8_t, std::tuple_size_v<ReceivedInfo>> bytes{};
  const int n = InfoBytes(record.answer.data(), check.lenid, record.command, bytes.data(),
                          static_cast<int>(bytes.size()));
  if (n <= 0) return;
  // Should n exceed the array, as 120 would against 100 bytes, only the first 100 are copied.
  std::copy(bytes.begin(), bytes.begin() + std::min<size_t>(static_cast<size_t>(n), bytes.size()),
            into.received.begin());
}

}  // namespace zelvan
