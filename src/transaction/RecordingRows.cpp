/*
 * Turns attempts, decoded answers and alarm changes into CSV lines, with a header function and a
 * row function for each table. Only the order of the Add calls ties a value to its column, so a
 * header and its row must change together. ValuesHeader and ValueRow go through the same groups in
 * turn: times, address, command and note, then the values, the alarm entries and the device texts.
 */
#include "transaction/RecordingRows.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "protocol/AlarmLamps.h"
#include "util/CsvRow.h"
#include "util/GbkText.h"
#include "util/TimeText.h"
#include "util/HexText.h"

namespace zelvan {

namespace {

// Tenths of a unit first, then plain values as the unit sent them.
constexpr const char* kValueColumns[] = {
    "indoor_temp_c", "indoor_humidity_pct", "outdoor_temp_c", "start_temp_c",
    "stop_humidity_pct", "temp_setpoint_c", "temp_deviation_c", "humidity_setpoint_pct",
    "humidity_deviation_pct", "custom_param_count", "power_state", "fan_state",
    "cooling_state", "heating_state", "humidifying_state", "dehumidifying_state",
    "unit_status", "unit_role", "high_pressure_lock", "low_pressure_lock", "discharge_lock",
    "module_clock_year", "module_clock_month", "module_clock_day", "module_clock_hour",
    "module_clock_minute", "module_clock_second"};

// Same order as the texts in AddInfo.
constexpr const char* kInfoColumns[] = {"collector_name",   "software_version",
                                        "manufacturer_name", "protocol_version",
                                        "device_address",   "version_note"};

// With both flags set the note reads "heard late_answer"; with neither it is empty. The space goes
// in only when a first word stands before it.
std::string Note(bool heard, bool lateAnswer) {
  std::string note = heard ? kHeardNote : "";
  if (lateAnswer) note += std::string(heard ? " " : "") + kLateAnswerNote;
  return note;
}

// Both cells come from the same instant, so they cannot disagree; each row starts with them.
void AddTimes(CsvRow& row, int64_t utcMs) {
  row.Add(IsoUtcText(utcMs)).Add(ConsoleStampText(utcMs));
}

// Fills the 27 cells under kValueColumns: 9 in tenths, 12 plain, then 6 of the module's clock. A
// field moved from one loop to another changes both its column and its scale.
void AddValues(CsvRow& row, const DeviceData& d) {
  for (int16_t tenths : {d.indoorTemp, d.indoorHumidity, d.outdoorTemp, d.startTemp,
                         d.stopHumidity, d.tempSetpoint, d.tempDeviation, d.humiditySetpoint,
                         d.humidityDeviation})
    row.Add(RecordingRows::Tenths(tenths));
  for (int16_t plain : {d.customParamCount, d.powerState, d.fanState, d.coolingState,
                        d.heatingState, d.humidifyingState, d.dehumidifyingState, d.unitStatus,
                        d.unitRole, d.highPressureLock, d.lowPressureLock, d.dischargeLock})
    row.Add(int64_t{plain});
  for (int32_t clock : {d.clockYear, d.clockMonth, d.clockDay, d.clockHour, d.clockMinute,
                        d.clockSecond})
    row.Add(int64_t{clock});
}

// Device texts are GBK up to their first NUL, as the windows show them;
// they come from the unit, so none may reach a spreadsheet as a formula.
void AddInfo(CsvRow& row, const DeviceInfo& i) {
  for (const std::string* text : {&i.collectorName, &i.softwareVersion, &i.manufacturerName,
                                  &i.protocolVersion, &i.deviceAddress, &i.versionNote})
    row.AddForeignText(GbkToUtf8(UntilNul(*text)));
}

}  // namespace

std::string RecordingRows::FramesHeader() {
  CsvRow row;
  for (const char* name : {"utc_time", "console_time", "address", "command", "attempt",
                           "request_hex", "answer_hex", "answer_ms", "result", "return_code",
                           "note"})
    row.Add(name);
  return row.Finish();
}

std::string RecordingRows::FrameRow(const AttemptRecord& r, bool lateAnswer) {
  CsvRow row;
  AddTimes(row, r.writtenUtcMs);
  row.Add(int64_t{r.address}).Add(HexByteText(r.command)).Add(int64_t{r.attempt});
  row.Add(Hex(r.request)).Add(Hex(r.answer));
  // A negative time means there is none to show; the cell stays empty so that it cannot be taken
  // for an answer after 0 ms.
  row.Add(r.answerMs >= 0 ? std::to_string(r.answerMs) : std::string());
  row.Add(ResultName(r.result));
  // A frame long enough for its fields has an RTN, whatever failed later.
  // An incomplete one is only a frame's beginning.
  const bool hasFields = !r.answer.empty() && r.result != ParseResult::kNoFrame &&
                         r.result != ParseResult::kTooShort && r.result != ParseResult::kIncomplete;
  // Left empty without the fields, because a "00" here would read as a return code the unit sent.
  row.Add(hasFields ? HexByteText(r.returnCode) : std::string());
  row.Add(Note(r.heard, lateAnswer));
  return row.Finish();
}

std::string RecordingRows::ValuesHeader() {
  CsvRow row;
  for (const char* name : {"utc_time", "console_time", "address", "command", "note"}) row.Add(name);
  for (const char* name : kValueColumns) row.Add(name);
  for (const AlarmName& alarm : kAlarmNames) row.Add(alarm.column);
  for (const char* name : kInfoColumns) row.Add(name);
  return row.Finish();
}

std::string RecordingRows::ValueRow(const DecodedAnswer& a, bool lateAnswer) {
  CsvRow row;
  AddTimes(row, a.utcMs);
  row.Add(int64_t{a.address}).Add(HexByteText(a.command)).Add(Note(a.heard, lateAnswer));
  AddValues(row, a.data);
  // Entries count from 1, so element 0 is passed over, and a nonzero entry of whatever value is
  // written as 1. The header takes these columns from kAlarmNames, which must match in number and
  // order.
  for (int entry = 1; entry <= 24; ++entry)
    row.Add(int64_t{a.alarms.entry[static_cast<size_t>(entry)] != 0 ? 1 : 0});
  AddInfo(row, a.info);
  return row.Finish();
}

std::string RecordingRows::AlarmsHeader() {
  CsvRow row;
  for (const char* name : {"utc_time", "console_time", "address", "entry", "label", "change"})
    row.Add(name);
  return row.Finish();
}

std::string RecordingRows::AlarmRow(const AlarmChange& c) {
  CsvRow row;
  AddTimes(row, c.utcMs);
  row.Add(int64_t{c.address}).Add(int64_t{c.entry}).Add(AlarmLabel(c.entry)).Add(c.raised ? "raised" : "cleared");
  return row.Finish();
}

std::string RecordingRows::Hex(const std::vector<uint8_t>& chars) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(chars.size() * 2);
  for (const uint8_t c : chars) {
    // High half first: 0x7E gives 7, then 14, which is "7E".
    text += kDigits[c >> 4];
    text += kDigits[c & 0x0F];
  }
  return text;
}

std::string RecordingRows::Tenths(int32_t tenths) {
  // The sign is written apart from the digits because -5 / 10 is 0 and would lose it: -5 gives
  // "-", then "0", "." and "5". Widening first keeps the magnitude of the lowest int32_t in range.
  const int64_t magnitude = std::abs(int64_t{tenths});
  char text[24];
  char* end = text;
  if (tenths < 0) *end++ = '-';
  // The limit leaves room for the point and the last digit, added by hand below. The longest text,
  // "-214748364.8", takes 12 of the 24 characters.
  end = std::to_chars(end, text + sizeof text - 2, magnitude / 10).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + magnitude % 10);
  return std::string(text, static_cast<size_t>(end - text));
}

}  // namespace zelvan
