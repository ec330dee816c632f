// One row of a comma-separated file: fields quoted where they need it, the
// row ended by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvan {

class CsvRow {
 public:
  // A field holding a comma, a double quote, CR or LF goes in double quotes
  // with its quotes doubled; any other field goes as it is.
  CsvRow& Add(std::string_view field);
  CsvRow& Add(int64_t value);
  // A text from outside (a unit's names): one that begins with =, +, -, @,
  // tab or CR, which a spreadsheet would run as a formula, gets a leading
  // apostrophe, the usual defence against CSV injection. Numbers written by
  // us go through Add and stay numbers.
  CsvRow& AddForeignText(std::string_view text);
  // The row with its line end; the row is empty afterwards.
  std::string Finish();

 private:
  std::string text_;
  bool first_ = true;
};

}  // namespace zelvan
