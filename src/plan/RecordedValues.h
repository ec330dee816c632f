// The values a plan can name: the value columns of a recording's values.csv
// (units in the names, alarms as alarm_*), with their texts exactly as the
// recording writes them. Taken from the recording's own rows, so a plan and
// a recording of the same run always agree on names and figures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/DeviceRecords.h"

namespace zelvan::plan {

using ValueMap = std::map<std::string, std::string, std::less<>>;

class RecordedValues {
 public:
  RecordedValues();

  // Every value name, in the recording's column order.
  const std::vector<std::string>& Names() const { return names_; }
  bool Has(std::string_view name) const;
  static bool IsAlarm(std::string_view name);
  std::vector<std::string> AlarmNames() const;
  // The names as one line for an error message: "a, b, c".
  std::string NameList() const;

  // Each value's text as of `records`.
  ValueMap Of(const DeviceRecords& records) const;
  // The values a valid answer to `cid2` writes; empty for a command that
  // decodes nothing.
  const std::vector<std::string>& DecodedBy(uint8_t cid2) const;
  // The reading commands whose answers write `name`, in code order.
  std::vector<uint8_t> ReadersOf(std::string_view name) const;
  // Every reading command.
  static bool IsReadCommand(uint8_t cid2);

  // The step of a value's text: 0.1 for "25.3", 1 for "25".
  static double Resolution(std::string_view text);
  // The text as a number; false when it is not one.
  static bool Number(std::string_view text, double& value);

 private:
  std::vector<std::string> header_;  // every column of the row
  std::vector<std::string> names_;   // the value columns alone
  std::map<uint8_t, std::vector<std::string>> decodedBy_;
};

}  // namespace zelvan::plan
