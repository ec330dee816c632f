/*
 * Fields gather in one string, and the number and text paths share a flag that decides on the
 * separating comma. Foreign text gets at most a leading apostrophe and then takes the ordinary
 * quoting path, and Finish resets the row for reuse.
 */
#include "util/CsvRow.h"

#include <charconv>
#include <string>
#include <utility>

namespace zelvan {

CsvRow& CsvRow::Add(std::string_view field) {
  // A flag, since an empty first field leaves text_ empty: "" then "a" must give ",a".
  if (!first_) text_ += ',';
  first_ = false;
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    text_ += field;
    return *this;
  }
  text_ += '"';
  for (const char c : field) {
    // The field a"b comes out as "a""b".
    if (c == '"') text_ += '"';
    text_ += c;
  }
  text_ += '"';
  return *this;
}

CsvRow& CsvRow::AddForeignText(std::string_view text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) {
    return Add(text);
  }
  std::string quoted = "'";
  quoted += text;
  return Add(quoted);
}

// Digits and a sign never need quotes.
CsvRow& CsvRow::Add(int64_t value) {
  if (!first_) text_ += ',';
  first_ = false;
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text_.append(digits, static_cast<size_t>(end - digits));
  return *this;
}

std::string CsvRow::Finish() {
  text_ += "\r\n";
  first_ = true;
  return std::exchange(text_, {});
}

}  // namespace zelvan
