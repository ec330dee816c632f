// The unit's 24 alarms as the alarm window shows them: lamp control id and
// label per entry, and the three entries whose lamps are never in use. One
// table for the lamps, the alarm history and the recording.
#pragma once

#include <array>
#include <cstddef>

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

// Each entry's name for files and machines, and its text in English, by
// entry - 1: one table for the recording's columns and the metrics' labels.
struct AlarmName {
  const char* column;   // values.csv's column, "alarm_high_pressure"
  const char* english;  // "High pressure"
};

inline constexpr std::array<AlarmName, 24> kAlarmNames{{
    {"alarm_high_pressure", "High pressure"},
    {"alarm_low_pressure", "Low pressure"},
    {"alarm_high_temp", "High temperature"},
    {"alarm_low_temp", "Low temperature"},
    {"alarm_high_humidity", "High humidity"},
    {"alarm_low_humidity", "Low humidity"},
    {"alarm_power_fault", "Power fault"},
    {"alarm_short_cycling", "Short cycling"},
    {"alarm_custom_1", "Custom 1"},
    {"alarm_custom_2", "Custom 2"},
    {"alarm_fan_maintenance", "Main fan maintenance"},
    {"alarm_humidifier_maintenance", "Humidifier maintenance"},
    {"alarm_filter_maintenance", "Filter maintenance"},
    {"alarm_comm_fault", "Communication fault"},
    {"alarm_coil_frozen", "Coil frozen"},
    {"alarm_humidifier_fault", "Humidifier fault"},
    {"alarm_sensor_board_lost", "Sensor board lost"},
    {"alarm_discharge_temp", "Discharge temperature"},
    {"alarm_power_lost", "Power lost"},
    {"alarm_supply_voltage", "Supply over- or undervoltage"},
    {"alarm_supply_phase_loss", "Supply phase loss"},
    {"alarm_supply_frequency", "Supply frequency deviation"},
    {"alarm_water_on_floor", "Water on the floor"},
    {"alarm_energy_card_fault", "Energy-saving card fault"}}};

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
