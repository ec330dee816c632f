#include "insight/mqtt/CsvRowJson.h"

#include <algorithm>
#include <cstdio>

namespace zelvan {

CsvRowJson::CsvRowJson(std::string_view header, std::string_view probeRow,
                       const std::vector<std::string_view>& skip) {
  const std::vector<std::string> names = SplitRow(header);
  const std::vector<std::string> probe = SplitRow(probeRow);
  for (size_t i = 0; i < names.size(); ++i) {
    Column column;
    column.key = Quote(names[i]);
    column.number = i < probe.size() && IsJsonNumber(probe[i]);
    column.skipped = std::find(skip.begin(), skip.end(), names[i]) != skip.end();
    columns_.push_back(std::move(column));
  }
}

std::string CsvRowJson::Object(std::string_view row) const { return Object(row, {}); }

std::string CsvRowJson::Object(std::string_view row, std::string_view extra) const {
  const std::vector<std::string> fields = SplitRow(row);
  std::string out = "{";
  out += extra;
  bool first = extra.empty();
  for (size_t i = 0; i < columns_.size() && i < fields.size(); ++i) {
    const Column& column = columns_[i];
    if (column.skipped) continue;
    if (!first) out += ", ";
    first = false;
    out += column.key;
    out += ": ";
    if (!column.number) out += Quote(fields[i]);
    else if (fields[i].empty()) out += "null";
    else if (IsJsonNumber(fields[i])) out += fields[i];
    else out += Quote(fields[i]);
  }
  return out + "}";
}

// RFC 4180 as CsvRow writes it: quoted fields with doubled quotes, CR LF at
// the end of the row.
std::vector<std::string> CsvRowJson::SplitRow(std::string_view row) {
  while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.remove_suffix(1);
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string CsvRowJson::Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?: what our formatters write for numbers.
bool CsvRowJson::IsJsonNumber(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole) || (whole.size() > 1 && whole.front() == '0')) return false;
  return dot == std::string_view::npos || digits(text.substr(dot + 1));
}

}  // namespace zelvan
