/*
 * Compares a unit-status answer's alarms with the tracker kept for that address, stamps the
 * changes with the address and decides whether the active set is due.
 */
#include "insight/mqtt/MqttAlarmChanges.h"

#include "protocol/CommandSet.h"

namespace zelvan {

MqttAlarmNews MqttAlarmChanges::Take(const DecodedAnswer& answer, uint8_t address) {
  MqttAlarmNews news;
  if (answer.command != kGetUnitStatus) return news;
  const auto [unit, first] = units_.try_emplace(address);
  unit->second.Update(answer.utcMs, answer.alarms, news.changes);
  for (AlarmChange& change : news.changes) change.address = address;
  news.activeDue = first || !news.changes.empty();
  return news;
}

}  // namespace zelvan
