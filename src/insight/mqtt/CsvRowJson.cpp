/*
 * Writes CSV rows as JSON objects, with the work on the columns done once. The constructor splits
 * the header and the probe row and keeps, per column, a ready-quoted key and whether it is a
 * number or skipped; Object then matches a row's fields to those columns by position. Both rely on
 * ForEachField, whose views may point into a reused buffer and so hold only during the callback.
 */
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
    // A probe row shorter than the header leaves the remaining columns as strings.
    column.number = i < probe.size() && IsJsonNumber(probe[i]);
    column.skipped = std::find(skip.begin(), skip.end(), names[i]) != skip.end();
    columns_.push_back(std::move(column));
  }
}

std::string CsvRowJson::Object(std::string_view row) const { return Object(row, {}); }

// RFC 4180 as CsvRow writes it: quoted fields with doubled quotes, CR LF at
// the end of the row. A field without quotes is a slice of the row; one
// with them is unquoted into `scratch`.
template <typename Fn>
void CsvRowJson::ForEachField(std::string_view row, std::string& scratch, Fn&& take) {
  while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.remove_suffix(1);
  size_t at = 0;
  while (true) {
    const size_t comma = row.find(',', at);
    const std::string_view plain = row.substr(at, comma == std::string_view::npos ? row.size() - at : comma - at);
    // A comma inside quotes cuts `plain` short, but the piece then holds the opening quote and
    // takes the slower path: for "a,b",c it is "a with its quote.
    if (plain.find('"') == std::string_view::npos) {
      take(plain);
      if (comma == std::string_view::npos) return;
      at = comma + 1;
      continue;
    }
    scratch.clear();
    bool quoted = false;
    size_t i = at;
    for (; i < row.size(); ++i) {
      const char c = row[i];
      if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
        scratch += '"';
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        break;
      } else {
        scratch += c;
      }
    }
    take(std::string_view(scratch));
    // Stops only at the row's end; after a comma the loop goes round again, so a trailing comma
    // yields one last empty field.
    if (i >= row.size()) return;
    at = i + 1;
  }
}

std::string CsvRowJson::Object(std::string_view row, std::string_view extra) const {
  std::string out = "{";
  out.reserve(row.size() * 2);
  out += extra;
  // With `extra` in place, even the first column needs a separator before it.
  bool first = extra.empty();
  std::string unquoted;
  size_t i = 0;
  ForEachField(row, unquoted, [&](std::string_view field) {
    // Skipped columns still advance `i`, or later fields would land under the wrong keys.
    if (i >= columns_.size()) return;
    const Column& column = columns_[i++];
    if (column.skipped) return;
    if (!first) out += ", ";
    first = false;
    out += column.key;
    out += ": ";
    // A number column holding other text, such as 007, falls through to a quoted string, so the
    // object stays valid JSON.
    if (column.number && field.empty()) out += "null";
    else if (column.number && IsJsonNumber(field)) out += field;
    else AppendQuoted(out, field);
  });
  return out + "}";
}

std::vector<std::string> CsvRowJson::SplitRow(std::string_view row) {
  std::vector<std::string> fields;
  std::string scratch;
  ForEachField(row, scratch, [&](std::string_view field) { fields.emplace_back(field); });
  return fields;
}

std::string CsvRowJson::Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

void CsvRowJson::AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  size_t plain = 0;  // the start of the run of characters that go as they are
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool control = static_cast<unsigned char>(c) < 0x20;
    // Ordinary characters only lengthen the current run, which is copied in one go at the next
    // escape or at the end.
    if (c != '"' && c != '\\' && !control) continue;
    out.append(text, plain, i - plain);
    plain = i + 1;
    if (control) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += '\\';
      out += c;
    }
  }
  out.append(text, plain, text.size() - plain);
  out += '"';
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?: what our formatters write for numbers.
bool CsvRowJson::IsJsonNumber(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Rejects "007", "-" and "5." but accepts "0.5" and "-12".
  if (!digits(whole) || (whole.size() > 1 && whole.front() == '0')) return false;
  return dot == std::string_view::npos || digits(text.substr(dot + 1));
}

}  // namespace zelvan
