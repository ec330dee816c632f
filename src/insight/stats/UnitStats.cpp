/*
 * Sorts attempts and drops by unit address into separate figures, each made when its address is
 * first heard of.
 */
#include "insight/stats/UnitStats.h"

namespace zelvan {

void UnitStats::OnStatsCleared(int64_t /*utcMs*/) {
  std::lock_guard lock(mutex_);
  // Emptied in place, not erased: For hands out references that are used after the map's lock is
  // released.
  for (auto& [address, stats] : units_) stats->Clear();
}

std::vector<std::pair<uint8_t, CommandStatsSnapshot>> UnitStats::Snapshot() const {
  std::vector<std::pair<uint8_t, CommandStatsSnapshot>> snapshots;
  std::lock_guard lock(mutex_);
  for (const auto& [address, stats] : units_) snapshots.emplace_back(address, stats->Snapshot());
  return snapshots;
}

CommandStats& UnitStats::For(uint8_t address) {
  std::lock_guard lock(mutex_);
  std::unique_ptr<CommandStats>& stats = units_[address];
  if (!stats) stats = std::make_unique<CommandStats>();
  return *stats;
}

}  // namespace zelvan
