/*
 * Learns which values exist, and which read command writes which, from the rows the recording
 * builds. Construction takes the column names from the header row, then decodes made-up answers
 * for each read command and compares the resulting texts with those of untouched records. Later,
 * Of turns live records into a map of texts by the same route, while the lookups consult the
 * tables built here. Static helpers turn a value's text into a number and its step.
 */
#include "plan/RecordedValues.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "protocol/CommandSet.h"
#include "transaction/RecordingRows.h"

namespace zelvan::plan {

namespace {

// Columns of a values.csv row that say when and why, not what.
constexpr std::array<std::string_view, 5> kRowColumns{"utc_time", "console_time", "address",
                                                      "command", "note"};

// One RFC 4180 row (quoted fields with doubled quotes), its CR LF dropped.
std::vector<std::string> SplitCsvRow(std::string_view row) {
  // There is a field from the start, so an empty row gives one empty field and a,,b gives three
  // with the middle one empty.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted) {
      // Inside quotes a comma is plain text. A doubled quote adds one quote and skips its twin; a
      // lone one ends the quoting.
      if (c != '"') fields.back() += c;
      else if (i + 1 < row.size() && row[i + 1] == '"') fields.back() += row[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r' && c != '\n') {
      fields.back() += c;
    }
  }
  return fields;
}

DecodedAnswer AnswerOf(const DeviceRecords& records) {
  DecodedAnswer answer;
  answer.data = records.data;
  answer.alarms = records.alarms;
  answer.info = records.info;
  return answer;
}

// A read command's values are those its answer changes, from two answers
// of opposite bytes: the decoder itself says what it writes.
constexpr std::array<uint8_t, 9> kReadCommands{kGetAnalog,   kGetSwitchState,     kGetParameters,
                                               kGetClock,    kGetProtocolVersion, kGetAddress,
                                               kGetMakerInfo, kGetUnitStatus,     kGetUnitState};

}  // namespace

RecordedValues::RecordedValues() {
  header_ = SplitCsvRow(RecordingRows::ValuesHeader());
  for (const std::string& column : header_)
    if (std::find(kRowColumns.begin(), kRowColumns.end(), column) == kRowColumns.end())
      names_.push_back(column);
  // Needs names_ filled, since Of keeps just the columns Has finds. These texts are the baseline
  // the probes below are compared with.
  const ValueMap fresh = Of(DeviceRecords{});
  for (const uint8_t cid2 : kReadCommands) {
    std::vector<std::string>& decoded = decodedBy_[cid2];
    // One fill is not enough: a value whose fresh text already equals what 0x00 decodes to shows
    // no change there, but can under 0xFF. Records start fresh for each fill, so one probe cannot
    // colour the next.
    for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
      DeviceRecords records;
      records.received.fill(fill);
      DecodeResponse(cid2, records);
      for (const auto& [name, text] : Of(records))
        if (text != fresh.find(name)->second &&
            std::find(decoded.begin(), decoded.end(), name) == decoded.end())
          decoded.push_back(name);
    }
  }
}

bool RecordedValues::Has(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

bool RecordedValues::IsAlarm(std::string_view name) { return name.starts_with("alarm_"); }

std::vector<std::string> RecordedValues::AlarmNames() const {
  std::vector<std::string> alarms;
  for (const std::string& name : names_)
    if (IsAlarm(name)) alarms.push_back(name);
  return alarms;
}

std::string RecordedValues::NameList() const {
  std::string list;
  for (const std::string& name : names_) list += (list.empty() ? "" : ", ") + name;
  return list;
}

ValueMap RecordedValues::Of(const DeviceRecords& records) const {
  const std::vector<std::string> row = SplitCsvRow(RecordingRows::ValueRow(AnswerOf(records), false));
  ValueMap values;
  // Columns and fields are paired by position, up to the shorter of the two.
  for (size_t i = 0; i < header_.size() && i < row.size(); ++i)
    if (Has(header_[i])) values.emplace(header_[i], row[i]);
  return values;
}

const std::vector<std::string>& RecordedValues::DecodedBy(uint8_t cid2) const {
  // Static, so the reference returned for an unknown command stays valid after the call.
  static const std::vector<std::string> kNone;
  const auto found = decodedBy_.find(cid2);
  return found == decodedBy_.end() ? kNone : found->second;
}

std::vector<uint8_t> RecordedValues::ReadersOf(std::string_view name) const {
  std::vector<uint8_t> readers;
  for (const auto& [cid2, decoded] : decodedBy_)
    if (std::find(decoded.begin(), decoded.end(), name) != decoded.end()) readers.push_back(cid2);
  return readers;
}

bool RecordedValues::IsReadCommand(uint8_t cid2) {
  return std::find(kReadCommands.begin(), kReadCommands.end(), cid2) != kReadCommands.end();
}

double RecordedValues::Resolution(std::string_view text) {
  const size_t point = text.find('.');
  double step = 1;
  if (point == std::string_view::npos) return step;
  // Each character after the point divides the step by ten: "25.30" gives 0.01.
  for (size_t i = point + 1; i < text.size(); ++i) step /= 10;
  return step;
}

bool RecordedValues::Number(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // The parse must reach the end of the text, so "25.3" passes and "25.3 C" fails, though value
  // has then already been set to 25.3.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace zelvan::plan
