// The recording's rows: CSV quoting, times, the frame row of an attempt,
// value rows that match the decoded records column for column, alarm rows,
// and the alarm changes the history and the recording are built from.
#include "transaction/RecordingRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/AlarmLamps.h"
#include "insight/alarms/AlarmHistory.h"
#include "util/CsvRow.h"
#include "util/TimeText.h"

namespace zelvan {
namespace {

// 2012-07-09 03:15:42.123 UTC
constexpr int64_t kT0 = 1341803742123;

std::vector<uint8_t> Chars(const std::string& s) { return {s.begin(), s.end()}; }

// Splits one CSV line (no quoted line ends) into its fields, undoing quotes.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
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

TEST(RecordingRows, UnitTextsInValueRowsCannotStartAFormula) {
  DecodedAnswer a;
  a.info.collectorName = "=HYPERLINK(\"http://x\")";
  a.info.softwareVersion = "+1";
  a.info.manufacturerName = std::string("@SUM(A1)\0\0", 10);
  const std::vector<std::string> names = Fields(RecordingRows::ValuesHeader());
  const std::vector<std::string> values = Fields(RecordingRows::ValueRow(a, false));
  ASSERT_EQ(names.size(), values.size());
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

TEST(TimeText, IsoUtcAndTheConsolesUtcPlusEightStamp) {
  EXPECT_EQ(IsoUtcText(kT0), "2012-07-09T03:15:42.123Z");
  EXPECT_EQ(ConsoleStampText(kT0), "11:15:42");
  EXPECT_EQ(FolderStampText(kT0), "20120709T031542Z");
  // 20:05:00.007 UTC: the hour wraps, the date stays the UTC date as in the logs
  const int64_t evening = kT0 - (3 * 3600 + 15 * 60 + 42) * 1000LL - 123 + (20 * 3600 + 5 * 60) * 1000LL + 7;
  EXPECT_EQ(IsoUtcText(evening), "2012-07-09T20:05:00.007Z");
  EXPECT_EQ(ConsoleStampText(evening), "04:05:00");
  // With its date, the next day at UTC+8: a list spanning midnight reads in order.
  EXPECT_EQ(ConsoleDateTimeText(kT0), "2012-07-09 11:15:42");
  EXPECT_EQ(ConsoleDateTimeText(evening), "2012-07-10 04:05:00");
  EXPECT_EQ(IsoUtcText(-1), "1969-12-31T23:59:59.999Z");
}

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
  EXPECT_EQ(RecordingRows::FrameRow(r, false),
            "2012-07-09T03:15:42.123Z,11:15:42,1,0x42,2,"
            "7E323130313630343230303030464442300D,"
            "7E323130313630303034303043303046443032323646464444464144370D,47,ok,0x00,\r\n");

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
  EXPECT_EQ(RecordingRows::AlarmRow({kT0, 24, false, 254}),
            "2012-07-09T03:15:42.123Z,11:15:42,254,24,节能卡故障,cleared\r\n");
}

AlarmFlags Flags(std::initializer_list<int> active) {
  AlarmFlags f;
  for (int entry : active) f.entry[static_cast<size_t>(entry)] = static_cast<uint8_t>(1 << ((entry - 1) % 8));
  return f;
}

TEST(AlarmChangeTracker, FirstFlagsRaiseWhatIsActiveThenOnlyChangesFollow) {
  AlarmChangeTracker tracker;
  std::vector<AlarmChange> changes;
  tracker.Update(1, Flags({}), changes);
  EXPECT_TRUE(changes.empty());
  tracker.Update(2, Flags({3, 8}), changes);
  tracker.Update(3, Flags({3, 8}), changes);
  tracker.Update(4, Flags({8, 24}), changes);
  EXPECT_EQ(changes, (std::vector<AlarmChange>{{2, 3, true}, {2, 8, true}, {4, 3, false}, {4, 24, true}}));
  changes.clear();
  tracker.Reset();
  tracker.Update(5, Flags({8, 24}), changes);
  EXPECT_EQ(changes, (std::vector<AlarmChange>{{5, 8, true}, {5, 24, true}}));
}

DecodedAnswer UnitState(int64_t ms, std::initializer_list<int> active) {
  DecodedAnswer a;
  a.utcMs = ms;
  a.command = 0x82;
  a.alarms = Flags(active);
  return a;
}

TEST(AlarmHistory, ListsChangesNewestFirstWithoutTheGreyLamps) {
  AlarmHistory history;
  history.OnDecoded(UnitState(1, {1, 8, 14}));  // 8 and 14 are grey
  DecodedAnswer other = UnitState(2, {});
  other.command = 0x42;  // only unit-state answers carry alarms
  history.OnDecoded(other);
  history.OnDecoded(UnitState(3, {1, 15, 2}));
  history.OnDecoded(UnitState(4, {2}));
  EXPECT_EQ(history.NewestFirst(),
            (std::vector<AlarmChange>{{4, 1, false}, {3, 2, true}, {1, 1, true}}));
}

TEST(AlarmHistory, AfterResetTheNextAnswerListsActiveAlarmsAndTheOldListStays) {
  AlarmHistory history;
  history.OnDecoded(UnitState(1, {1}));
  const uint64_t version = history.Version();
  history.OnDecoded(UnitState(2, {1}));
  EXPECT_EQ(history.Version(), version);  // nothing changed: views need not redraw
  history.Reset();
  history.OnDecoded(UnitState(3, {1, 5}));
  EXPECT_EQ(history.NewestFirst(),
            (std::vector<AlarmChange>{{3, 5, true}, {3, 1, true}, {1, 1, true}}));
  EXPECT_GT(history.Version(), version);
}

TEST(AlarmHistory, KeepsTheLastThousandChanges) {
  AlarmHistory history;
  for (int i = 0; i < 1203; ++i) history.OnDecoded(UnitState(i, i % 2 == 0 ? std::initializer_list<int>{1} : std::initializer_list<int>{}));
  const std::vector<AlarmChange> list = history.NewestFirst();
  ASSERT_EQ(list.size(), AlarmHistory::kCapacity);
  EXPECT_EQ(list.front(), (AlarmChange{1202, 1, true}));
  EXPECT_EQ(list.back(), (AlarmChange{203, 1, false}));
}

TEST(AlarmLamps, GreyEntriesAreShortCyclingCommFaultAndCoilFrozen) {
  EXPECT_STREQ(AlarmLabel(8), "短周期");
  EXPECT_STREQ(AlarmLabel(14), "通讯故障");
  EXPECT_STREQ(AlarmLabel(15), "盘管冻结");
  int grey = 0;
  for (int entry = 0; entry <= 25; ++entry) grey += IsGreyAlarm(entry);
  EXPECT_EQ(grey, 3);
  EXPECT_STREQ(AlarmLabel(0), "");
  EXPECT_STREQ(AlarmLabel(25), "");
}

}  // namespace
}  // namespace zelvan
