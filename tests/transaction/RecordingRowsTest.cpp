// The recording's rows: CSV quoting, times, the frame row of an attempt,
// value rows that match the decoded records column for column, alarm rows,
// and the alarm changes the history and the recording are built from.
#include "transaction/RecordingRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>


namespace zelvan {
namespace {

// 2012-07-09 03:15:42.123 UTC
constexpr int64_t kT0 = 1341803742123;

std::vector<uint8_t> Chars(const std::string& s) { return {s.begin(), s.end()}; }

// Splits one CSV line (no quoted line ends) into its fields, undoing quotes.
std::vector<std::string> Fields(const std::string& line) {
  // One field exists before any comma, so n commas give n + 1 fields and a trailing comma gives an
  // empty last one, which is how an empty note is seen.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A doubled quote must be tested before a single one, or it would close and reopen the quoting
    // and be lost: "a""b" gives a"b.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      out.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else if (c != '\r' && c != '\n') {
      out.back() += c;
    }
  }
  return out;
}

// A spreadsheet takes a cell that starts with =, + or @ as a formula, so texts that come from the
// unit get an apostrophe in front. Measured values do not: -3.5 starts with a minus and must stay
// a number.
TEST(RecordingRows, UnitTextsInValueRowsCannotStartAFormula) {
  DecodedAnswer a;
  a.info.collectorName = "=HYPERLINK(\"http://x\")";
  a.info.softwareVersion = "+1";
  a.info.manufacturerName = std::string("@SUM(A1)\0\0", 10);
  const std::vector<std::string> names = Fields(RecordingRows::ValuesHeader());
  const std::vector<std::string> values = Fields(RecordingRows::ValueRow(a, false));
  ASSERT_EQ(names.size(), values.size());
  // Finds a value by its column's name; the sizes were asserted equal above, so an index into the
  // names is valid for the values too. A missing column gives a text that no expectation matches.
  auto at = [&](const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? std::string("<missing>") : values[static_cast<size_t>(it - names.begin())];
  };
  EXPECT_EQ(at("collector_name"), "'=HYPERLINK(\"http://x\")");
  EXPECT_EQ(at("software_version"), "'+1");
  EXPECT_EQ(at("manufacturer_name"), "'@SUM(A1)");
  ASSERT_EQ(names[7], "outdoor_temp_c");
  a.data.outdoorTemp = -35;
  EXPECT_EQ(Fields(RecordingRows::ValueRow(a, false))[7], "-3.5");  // outdoor_temp_c, a number
}

// Integer division alone would lose the sign of -5, as -5 / 10 is 0; the expected -0.5 needs the
// sign handled apart from the whole part.
TEST(RecordingRows, TenthsKeepTheirSignBelowOne) {
  const struct { int32_t tenths; const char* text; } cases[] = {
      {253, "25.3"}, {0, "0.0"}, {-5, "-0.5"}, {-35, "-3.5"}, {550, "55.0"}, {-32768, "-3276.8"}};
  for (const auto& c : cases) EXPECT_EQ(RecordingRows::Tenths(c.tenths), c.text);
}

TEST(RecordingRows, FrameRowCarriesTheAttemptAsItHappened) {
  AttemptRecord r;
  r.writtenUtcMs = kT0;
  r.address = 1;
  r.command = 0x42;
  r.attempt = 2;
  r.request = Chars("~210160420000FDB0\r");
  r.answer = Chars("~21016000400C00FD0226FFDDFAD7\r");
  r.answerMs = 47;
  r.result = ParseResult::kOk;
  // Frames are written as the hex of their characters, so ~ is 7E and the closing CR is 0D. The
  // console time is eight hours ahead of UTC, 11:15:42 against 03:15:42, and the last comma leaves
  // the note empty.
  EXPECT_EQ(RecordingRows::FrameRow(r, false),
            "2012-07-09T03:15:42.123Z,11:15:42,1,0x42,2,"
            "7E323130313630343230303030464442300D,"
            "7E323130313630303034303043303046443032323646464444464144370D,47,ok,0x00,\r\n");

  // With no answer, the cells for the answer, its time and the return code are all empty, though
  // returnCode is the same here as in the row above, which shows 0x00.
  AttemptRecord silent = r;
  silent.answer.clear();
  silent.answerMs = -1;
  silent.result = ParseResult::kNoFrame;
  EXPECT_EQ(Fields(RecordingRows::FrameRow(silent, false)),
            (std::vector<std::string>{"2012-07-09T03:15:42.123Z", "11:15:42", "1", "0x42", "2",
                                      "7E323130313630343230303030464442300D", "", "", "no_answer",
                                      "", ""}));
  AttemptRecord refused = r;
  refused.result = ParseResult::kBadReturnCode;
  refused.returnCode = 0x04;
  EXPECT_EQ(Fields(RecordingRows::FrameRow(refused, false))[9], "0x04");
  EXPECT_EQ(Fields(RecordingRows::FrameRow(r, true))[10], kLateAnswerNote);
  EXPECT_EQ(Fields(RecordingRows::FramesHeader()).size(), Fields(RecordingRows::FrameRow(r, false)).size());
}

TEST(RecordingRows, ValueRowMatchesTheDecodedRecordsColumnForColumn) {
  DecodedAnswer a;
  a.utcMs = kT0;
  a.command = 0x82;
  a.data.indoorTemp = 253;
  a.data.outdoorTemp = -35;
  a.data.fanState = 2;
  a.data.clockYear = 2012;
  a.alarms.entry[1] = 1;
  // The alarm columns show a flag, not the byte: 128 here and 1 above both come out as 1. Entries
  // count from 1, so 24 is the last alarm.
  a.alarms.entry[24] = 128;
  a.info.collectorName = std::string("AB,C\0\0\0", 7);
  a.info.manufacturerName = "\xD4\xF3\xB6\xFB\xCE\xC4";  // 泽尔文 in GBK
  a.info.protocolVersion = "0x21";
  const std::vector<std::string> names = Fields(RecordingRows::ValuesHeader());
  const std::vector<std::string> values = Fields(RecordingRows::ValueRow(a, true));
  ASSERT_EQ(names.size(), values.size());
  auto at = [&](const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? std::string("<missing>") : values[static_cast<size_t>(it - names.begin())];
  };
  EXPECT_EQ(at("utc_time"), "2012-07-09T03:15:42.123Z");
  EXPECT_EQ(at("console_time"), "11:15:42");
  EXPECT_EQ(at("command"), "0x82");
  EXPECT_EQ(at("note"), kLateAnswerNote);
  EXPECT_EQ(at("indoor_temp_c"), "25.3");
  // Not set above, so this is the value a fresh record starts with.
  EXPECT_EQ(at("indoor_humidity_pct"), "20.0");
  EXPECT_EQ(at("outdoor_temp_c"), "-3.5");
  EXPECT_EQ(at("fan_state"), "2");
  EXPECT_EQ(at("module_clock_year"), "2012");
  EXPECT_EQ(at("alarm_high_pressure"), "1");
  EXPECT_EQ(at("alarm_low_pressure"), "0");
  EXPECT_EQ(at("alarm_energy_card_fault"), "1");
  EXPECT_EQ(at("collector_name"), "AB,C");  // up to the NUL, quoted for its comma
  EXPECT_EQ(at("manufacturer_name"), "泽尔文");
  EXPECT_EQ(at("protocol_version"), "0x21");
  EXPECT_EQ(at("address"), "0");
  // every value of the records has a column: 27 values, 24 alarms, 6 texts
  EXPECT_EQ(names.size(), 5u + 27u + 24u + 6u);
}

TEST(RecordingRows, AlarmRowNamesTheEntryByItsLampLabel) {
  EXPECT_EQ(RecordingRows::AlarmRow({kT0, 7, true, 1}),
            "2012-07-09T03:15:42.123Z,11:15:42,1,7,电源故障,raised\r\n");
  // The row writes the record's last value before its entry number, the reverse of the order in
  // the braces: 24, false, 254 comes out as 254,24.
  EXPECT_EQ(RecordingRows::AlarmRow({kT0, 24, false, 254}),
            "2012-07-09T03:15:42.123Z,11:15:42,254,24,节能卡故障,cleared\r\n");
}

}  // namespace
}  // namespace zelvan
