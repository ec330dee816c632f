// What `zelvan-cli scan` found, as a table for people and as JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelvan::cli {

// One unit that answered its address. A text is empty (nullopt) when its
// read failed; texts are UTF-8.
struct ScanUnit {
  int address = 0;
  std::optional<std::string> protocolVersion;
  std::optional<std::string> collectorName;
  std::optional<std::string> softwareVersion;
  std::optional<std::string> manufacturerName;
};

class ScanReport {
 public:
  // A header and a row per unit, columns aligned for a terminal ("-" for
  // a text not read, control characters escaped); one line saying so when
  // no unit answered at the addresses `from` to `to` asked.
  static std::vector<std::string> Table(const std::vector<ScanUnit>& units, int from, int to);
  // {"units": [{"address": 1, "protocolVersion": "0x21", ...}, ...]}; a
  // text not read is null.
  static std::string Json(const std::vector<ScanUnit>& units);
  static std::string NoUnitText(int from, int to);
  // A scan of `from` to `last` stopped when `swept` was the last address asked.
  static std::string StoppedText(int from, int swept, int last);
};

}  // namespace zelvan::cli
