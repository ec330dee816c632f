// Per-command figures for each unit on the line, by its address: a line
// with several units tells each unit's answers apart. At most 256 units;
// each one's figures are a CommandStats of its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "insight/stats/CommandStats.h"
#include "transaction/AttemptSubscriber.h"

namespace zelvan {

class UnitStats final : public AttemptSubscriber {
 public:
  void OnAttempt(const AttemptRecord& record) override { For(record.address).OnAttempt(record); }
  void OnDropped(const DroppedBytes& drop) override { For(drop.address).OnDropped(drop); }
  void OnStatsCleared(int64_t /*utcMs*/) override;

  // The units heard of so far, by address ascending.
  std::vector<std::pair<uint8_t, CommandStatsSnapshot>> Snapshot() const;

 private:
  CommandStats& For(uint8_t address);

  mutable std::mutex mutex_;  // the map only; each CommandStats locks itself
  std::map<uint8_t, std::unique_ptr<CommandStats>> units_;
};

}  // namespace zelvan
