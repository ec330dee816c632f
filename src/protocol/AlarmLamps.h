// The unit's 24 alarms as the alarm window shows them: lamp control id and
// label per entry, and the three entries whose lamps are never in use. One
// table for the lamps, the alarm history and the recording.
#pragma once

#include <array>

namespace zelvan {

struct AlarmLamp {
  int lampId;
  const char* label;  // UTF-8
};

// By entry - 1; entries 1..24 run through the lamp grid in reading order.
inline constexpr std::array<AlarmLamp, 24> kAlarmLamps{{
    {1099, "高压"},     {1106, "低压"},       {1101, "高温"},       {1113, "低温"},
    {1114, "高湿"},     {1100, "低湿"},       {1102, "电源故障"},   {1107, "短周期"},
    {1104, "自定义1"},  {1115, "自定义2"},    {1116, "主风机维护"}, {1103, "加湿器维护"},
    {1105, "过滤网维护"}, {1110, "通讯故障"}, {1109, "盘管冻结"},   {1117, "加湿器故障"},
    {1118, "传感器板丢失"}, {1108, "排气温度"}, {1111, "电源丢失"}, {1120, "电源过欠压"},
    {1119, "电源缺相"}, {1121, "电源频偏"},   {1122, "地板溢水"},   {1112, "节能卡故障"}}};

// Short cycling, communication fault and coil frozen: their lamps stay grey
// whatever the flags say.
inline constexpr std::array<int, 3> kGreyAlarmEntries{8, 14, 15};

constexpr bool IsGreyAlarm(int entry) {
  for (int grey : kGreyAlarmEntries)
    if (grey == entry) return true;
  return false;
}

// The label of entry 1..24; "" outside that range.
constexpr const char* AlarmLabel(int entry) {
  return entry >= 1 && entry <= 24 ? kAlarmLamps[static_cast<size_t>(entry - 1)].label : "";
}

}  // namespace zelvan
