/*
 * Formats the units a scan found. Table first turns everything, header included, into rows of text
 * and then measures and pads the columns, because a width is known only once all rows exist. Json
 * needs one pass. Widths are counted in terminal columns rather than bytes, so that Chinese texts
 * line up.
 */
#include "ScanReport.h"

#include <algorithm>
#include <array>

#include "JsonReport.h"
#include "util/TerminalText.h"

namespace zelvan::cli {
namespace {

constexpr size_t kColumns = 5;
using Row = std::array<std::string, kColumns>;

// Terminal columns of UTF-8 text: CJK and other wide characters take two.
size_t DisplayWidth(const std::string& utf8) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the character: 0xE4 starts one of three bytes. This relies
    // on valid UTF-8, as `i` must land on a lead byte each time.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Two Chinese characters of three bytes each count as 4 columns, not 6.
    width += length >= 3 ? 2 : 1;  // U+0800 and up: near enough for Chinese texts
    i += length;
  }
  return width;
}

// A unit's text may hold anything: a line feed must not split the row.
std::string Text(const std::optional<std::string>& text) {
  return text ? TerminalText::Escaped(*text) : "-";
}

// A text that was read but is empty becomes "", which stays distinct from null.
std::string Nullable(const std::optional<std::string>& text) {
  return text ? JsonReport::Quote(*text) : "null";
}

}  // namespace

std::string ScanReport::NoUnitText(int from, int to) {
  return "no unit answered at addresses " + std::to_string(from) + " to " + std::to_string(to);
}

std::string ScanReport::StoppedText(int from, int swept, int last) {
  const std::string asked = std::to_string(from) + " to " + std::to_string(last);
  // For addresses 1 to 32, a `swept` of 0 means that none was finished; 3 gives "it asked
  // addresses 1 to 3 of 1 to 32".
  if (swept < from) return "the scan was stopped before any of addresses " + asked + " was asked";
  return "the scan was stopped; it asked addresses " + std::to_string(from) + " to " +
         std::to_string(swept) + " of " + asked;
}

std::vector<std::string> ScanReport::Table(const std::vector<ScanUnit>& units, int from, int to) {
  // `to` below `from` is an empty range, for which no line at all is returned.
  if (units.empty()) return to < from ? std::vector<std::string>{} : std::vector{NoUnitText(from, to)};
  std::vector<Row> rows = {{"address", "protocol", "collector", "software", "manufacturer"}};
  for (const ScanUnit& u : units) {
    rows.push_back({std::to_string(u.address), Text(u.protocolVersion), Text(u.collectorName),
                    Text(u.softwareVersion), Text(u.manufacturerName)});
  }
  std::array<size_t, kColumns> widths{};
  for (const Row& row : rows) {
    for (size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  std::vector<std::string> lines;
  for (const Row& row : rows) {
    std::string line;
    for (size_t c = 0; c < kColumns; ++c) {
      line += row[c];
      // The last column gets no padding, so no line ends in filler blanks. The width is the
      // column's maximum, so the subtraction cannot wrap: "1" under "address" gets 7 - 1 + 2 = 8
      // blanks.
      if (c + 1 < kColumns) line += std::string(widths[c] - DisplayWidth(row[c]) + 2, ' ');
    }
    lines.push_back(line);
  }
  return lines;
}

std::string ScanReport::Json(const std::vector<ScanUnit>& units) {
  std::string out = "{\"units\": [";
  for (size_t i = 0; i < units.size(); ++i) {
    const ScanUnit& u = units[i];
    if (i > 0) out += ", ";
    out += "{\"address\": " + std::to_string(u.address) +
           ", \"protocolVersion\": " + Nullable(u.protocolVersion) +
           ", \"collectorName\": " + Nullable(u.collectorName) +
           ", \"softwareVersion\": " + Nullable(u.softwareVersion) +
           ", \"manufacturerName\": " + Nullable(u.manufacturerName) + "}";
  }
  return out + "]}";
}

}  // namespace zelvan::cli
