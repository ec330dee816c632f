// The decoded values a scrape shows, one gauge each: its name with its unit,
// the commands whose answers set it, and how it is read from the records.
// A unit's gauge appears once one of those commands was answered by it, so
// no value stands for the records' defaults.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/CommandSet.h"
#include "protocol/DeviceRecords.h"

namespace zelvan {

// One row of the table below. It holds only literals, command codes and a plain function pointer,
// which lets the whole table be a compile-time constant.
struct ValueGauge {
  const char* name;  // after the "zelvan_" prefix
  const char* help;
  // Room for three commands; a row that lists fewer, such as {kGetAnalog}, has the remaining
  // places filled with 0 by the language. A fourth command needs a larger array.
  std::array<uint8_t, 3> commands;  // 0 for none
  // A plain function pointer, so the lambdas in the table must not capture anything.
  double (*read)(const DeviceData&);
};

namespace gauge_detail {
// Dividing by 10.0 keeps the fraction, which integer division would drop: 215 gives 21.5 and -5
// gives -0.5.
constexpr double Tenths(int32_t tenths) { return tenths / 10.0; }
// Whichever bits are set, the gauge shows just 1, so 0 gives 0 and both 1 and 4 give 1.
constexpr double OnOff(int32_t bits) { return bits != 0 ? 1.0 : 0.0; }
}  // namespace gauge_detail

// A row's position is its index into unit.known and unit.values when the page is written, so
// moving or inserting a row shifts the ones after it. The size has to change with the rows: too
// many do not compile, while too few leave rows at the end with null names and a null `read`.
// Where a row lists several commands, an answer to any one of them sets the gauge, as with
// power_state.
inline constexpr std::array<ValueGauge, 21> kValueGauges{{
    {"indoor_temperature_celsius", "Indoor temperature.", {kGetAnalog},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.indoorTemp); }},
    {"indoor_humidity_percent", "Indoor relative humidity.", {kGetAnalog},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.indoorHumidity); }},
    {"outdoor_temperature_celsius", "Outdoor temperature.", {kGetAnalog},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.outdoorTemp); }},
    {"start_temperature_celsius", "Start temperature.", {kGetParameters},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.startTemp); }},
    {"stop_humidity_percent", "Stop humidity.", {kGetParameters},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.stopHumidity); }},
    {"temperature_setpoint_celsius", "Temperature set-point.", {kGetParameters},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.tempSetpoint); }},
    {"temperature_deviation_celsius", "Temperature deviation allowed.", {kGetParameters},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.tempDeviation); }},
    {"humidity_setpoint_percent", "Humidity set-point.", {kGetParameters},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.humiditySetpoint); }},
    {"humidity_deviation_percent", "Humidity deviation allowed.", {kGetParameters},
     [](const DeviceData& d) { return gauge_detail::Tenths(d.humidityDeviation); }},
    {"custom_parameters", "Number of custom parameters.", {kGetParameters},
     [](const DeviceData& d) { return static_cast<double>(d.customParamCount); }},
    {"power_state", "Power state as the unit reports it (0 off).",
     {kGetSwitchState, kGetUnitStatus, kGetUnitState},
     [](const DeviceData& d) { return static_cast<double>(d.powerState); }},
    {"unit_status", "Unit status code as the unit reports it.",
     {kGetSwitchState, kGetUnitStatus, kGetUnitState},
     [](const DeviceData& d) { return static_cast<double>(d.unitStatus); }},
    {"unit_role", "Unit role code as the unit reports it.", {kGetUnitState},
     [](const DeviceData& d) { return static_cast<double>(d.unitRole); }},
    {"fan_running", "Fan running (1) or not (0).", {kGetUnitStatus},
     [](const DeviceData& d) { return gauge_detail::OnOff(d.fanState); }},
    {"cooling_running", "Cooling (1) or not (0).", {kGetUnitStatus},
     [](const DeviceData& d) { return gauge_detail::OnOff(d.coolingState); }},
    {"heating_running", "Heating (1) or not (0).", {kGetUnitStatus},
     [](const DeviceData& d) { return gauge_detail::OnOff(d.heatingState); }},
    {"humidifying_running", "Humidifying (1) or not (0).", {kGetUnitStatus},
     [](const DeviceData& d) { return gauge_detail::OnOff(d.humidifyingState); }},
    {"dehumidifying_running", "Dehumidifying (1) or not (0).", {kGetUnitStatus},
     [](const DeviceData& d) { return gauge_detail::OnOff(d.dehumidifyingState); }},
    {"high_pressure_lockout", "High-pressure lock-out on (1) or off (0).", {kGetUnitState},
     [](const DeviceData& d) { return gauge_detail::OnOff(d.highPressureLock); }},
    {"low_pressure_lockout", "Low-pressure lock-out on (1) or off (0).", {kGetUnitState},
     [](const DeviceData& d) { return gauge_detail::OnOff(d.lowPressureLock); }},
    {"discharge_lockout", "Discharge lock-out on (1) or off (0).", {kGetUnitState},
     [](const DeviceData& d) { return gauge_detail::OnOff(d.dischargeLock); }},
}};

// Tells whether an answer to `command` sets this gauge: for unit_role it is true for kGetUnitState
// alone, as its other two places are 0.
constexpr bool GaugeSetBy(const ValueGauge& gauge, uint8_t command) {
  // Without the test for 0, an unused place would match a command of 0.
  for (uint8_t c : gauge.commands)
    if (c != 0 && c == command) return true;
  return false;
}

}  // namespace zelvan
