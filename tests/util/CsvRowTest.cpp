// CSV rows as the recordings write them: quoting, and foreign text kept
// from running as a spreadsheet formula.
#include "util/CsvRow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zelvan {
namespace {

TEST(CsvRow, QuotesOnlyFieldsThatNeedItAndEndsWithCrLf) {
  const struct { const char* field; const char* written; } cases[] = {
      {"plain", "plain"},          {"", ""},
      {"a,b", "\"a,b\""},          {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""},
      {"高压", "高压"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvRow().Add(c.field).Finish(), std::string(c.written) + "\r\n");
  EXPECT_EQ(CsvRow().Add("x").Add(int64_t{-7}).Add("").Finish(), "x,-7,\r\n");
}

TEST(CsvRow, ForeignTextThatASpreadsheetWouldRunAsAFormulaGetsAnApostrophe) {
  const struct { const char* text; const char* written; } cases[] = {
      {"=1+2", "'=1+2"},           {"+SUM(A1)", "'+SUM(A1)"},
      {"-2+3", "'-2+3"},           {"@cmd", "'@cmd"},
      {"\tx", "'\tx"},           {"\r=x", "\"'\r=x\""},
      {"=a,b", "\"'=a,b\""},     {"a=b", "a=b"},
      {"", ""},                    {"'quoted", "'quoted"},
      {"泽尔文", "泽尔文"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CsvRow().AddForeignText(c.text).Finish(), std::string(c.written) + "\r\n") << c.text;
  }
  // Our own numbers are not foreign text: a negative value stays a number.
  EXPECT_EQ(CsvRow().Add("-3.5").Add(int64_t{-7}).Finish(), "-3.5,-7\r\n");
}

}  // namespace
}  // namespace zelvan
