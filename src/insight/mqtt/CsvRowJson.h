// One row of a recording's CSV table as a JSON object keyed by the table's
// column names, so a published message and a recorded row never disagree on
// a name or a value. A column is written as a JSON number when the table's
// formatter puts a number there for an empty record (the probe row), as a
// string otherwise; an empty number is null.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

class CsvRowJson {
 public:
  // `header` and `probeRow` as the table's formatter writes them (CR LF
  // ended); columns named in `skip` are left out of the objects.
  CsvRowJson(std::string_view header, std::string_view probeRow,
             const std::vector<std::string_view>& skip = {});

  // {"name": value, ...} in the table's column order; fields beyond the
  // header are left out.
  std::string Object(std::string_view row) const;
  // The same, with `extra` ("\"key\": value" pairs joined by ", ") first.
  std::string Object(std::string_view row, std::string_view extra) const;

  static std::vector<std::string> SplitRow(std::string_view row);
  static std::string Quote(std::string_view text);
  static bool IsJsonNumber(std::string_view text);

 private:
  template <typename Fn>
  static void ForEachField(std::string_view row, std::string& scratch, Fn&& take);
  static void AppendQuoted(std::string& out, std::string_view text);

  struct Column {
    std::string key;  // quoted
    bool number = false;
    bool skipped = false;
  };
  std::vector<Column> columns_;
};

}  // namespace zelvan
