// The --json document: result, statistics, decoded values, alarms and the
// device texts, as one line of valid UTF-8 JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "console/CommStats.h"
#include "protocol/DeviceRecords.h"

namespace zelvan::cli {

class JsonReport {
 public:
  // `failureRate` is the text of the failure-rate box, empty before the
  // first statistics update; `perCommand` a JSON object, as it stands;
  // `mqtt` the publisher's figures as a JSON object, left out when empty;
  // `monitor` a listener's summary, likewise.
  static std::string Build(int result, const CommStats& stats, const std::string& failureRate,
                           const DeviceRecords& records, const std::string& perCommand,
                           const std::string& mqtt = {}, const std::string& perUnit = {},
                           const std::string& monitor = {});
  // One unit of the line: its address, its per-command figures (a JSON
  // object) and its records, or none before its first valid answer.
  struct Unit {
    uint8_t address = 0;
    std::string perCommand;
    std::optional<DeviceRecords> records;
  };
  // [{"address": 1, "perCommand": {...}, "deviceData": {...} or null,
  //   "alarmFlags": [...] or null, "deviceInfo": {...} or null}, ...]
  static std::string PerUnit(const std::vector<Unit>& units);
  // A JSON string literal, quotes included. `utf8` must be valid UTF-8.
  static std::string Quote(std::string_view utf8);
  // A device text: cut at its first NUL, GBK decoded, then quoted.
  static std::string DeviceText(const std::string& gbk);

 private:
  static std::string Stats(const CommStats& stats, const std::string& failureRate);
  static std::string Data(const DeviceData& d);
  static std::string Alarms(const AlarmFlags& alarms);
  static std::string Info(const DeviceInfo& info);
};

}  // namespace zelvan::cli
