// The scrape page from scripted records: each kind of record in, the exact
// lines out (values with their units, alarms by entry and English text,
// counters by command and cause, the answer-time histogram, the port and
// the broker), labels escaped, and a page Prometheus's own checker takes.
#include "insight/metrics/MetricsText.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "insight/metrics/LineMetrics.h"

namespace zelvan {
namespace {

// kU spells this address in its labels, so the two must change together.
constexpr uint8_t kUnit = 1;

// One transaction of `cid2` to `address`: the request, each attempt's
// result (with its answer time) and, for a valid answer, the decoded records.
void Transaction(LineMetrics& m, uint8_t address, uint8_t cid2,
                 std::vector<std::pair<ParseResult, int32_t>> attempts,
                 const std::function<void(DecodedAnswer&)>& records = {}) {
  // Feeds the records in the order of a run: sent, attempt and, for a valid answer, decoded, for
  // every attempt, then one outcome. `attempts` must not be empty, since its last entry is read at
  // the end.
  int n = 0;
  for (const auto& [result, ms] : attempts) {
    ++n;
    SentRequest sent;
    sent.address = address;
    sent.command = cid2;
    sent.attempt = n;
    m.OnSent(sent);
    AttemptRecord a;
    a.address = address;
    a.command = cid2;
    a.attempt = n;
    a.result = result;
    // A failed attempt has no answer time and carries -1, so the milliseconds written beside a
    // failure in the cases below have no effect.
    a.answerMs = result == ParseResult::kOk ? ms : -1;
    m.OnAttempt(a);
    if (result != ParseResult::kOk) continue;
    DecodedAnswer d;
    // The odd 250 ms show that fractions survive: the page must say 1700000000.25 seconds.
    d.utcMs = 1700000000250;
    d.command = cid2;
    if (records) records(d);
    m.OnDecoded(d);
  }
  // The last attempt alone decides the end: kNoFrame followed by kOk is one answered transaction
  // of two attempts.
  TransactionOutcome t;
  t.address = address;
  t.command = cid2;
  t.attempts = n;
  t.end = attempts.back().first == ParseResult::kOk ? TransactionEnd::kAnswered
                                                     : TransactionEnd::kUnanswered;
  m.OnTransaction(t);
}

void Port(LineMetrics& m, PortChange change, const std::string& name = "/dev/ttyUSB0") {
  PortEvent e;
  e.change = change;
  e.portName = name;
  m.OnPort(e);
}

// A set forgets order and repetition, so tests built on it prove presence or absence only. The
// uniqueness test walks the page itself for that reason.
std::set<std::string> Lines(const std::string& page) {
  std::set<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// Lines are compared as exact text, so the labels must stand in the order the renderer writes
// them: line, then address.
const std::string kU = "line=\"/dev/ttyUSB0\",address=\"1\"";

// An entry of `present` must equal a whole line of the page, value included, while one of `absent`
// rules out every line that starts with it.
struct PageCase {
  const char* name;
  std::function<void(LineMetrics&)> records;
  std::vector<std::string> present;
  std::vector<std::string> absent;  // by prefix
};

// The entries copy kU while this array is being initialized, so kU has to stay defined above it:
// objects of one source file are initialized in the order of their definition.
const PageCase kCases[] = {
    {"AnalogAnswerSetsItsThreeGaugesOnly",
     [](LineMetrics& m) {
       // The raw figures are tenths: 253 becomes 25.3, 551 becomes 55.1 and -34 becomes -3.4, the
       // last one showing that the sign is kept below zero.
       Transaction(m, kUnit, kGetAnalog, {{ParseResult::kOk, 31}}, [](DecodedAnswer& d) {
         d.data.indoorTemp = 253;
         d.data.indoorHumidity = 551;
         d.data.outdoorTemp = -34;
       });
     },
     {"# TYPE zelvan_indoor_temperature_celsius gauge",
      "zelvan_indoor_temperature_celsius{" + kU + "} 25.3",
      "zelvan_indoor_humidity_percent{" + kU + "} 55.1",
      "zelvan_outdoor_temperature_celsius{" + kU + "} -3.4",
      "zelvan_last_answer_timestamp_seconds{" + kU + "} 1700000000.25",
      "zelvan_requests_total{" + kU + ",command=\"0x42\"} 1",
      "zelvan_answers_total{" + kU + ",command=\"0x42\"} 1",
      "zelvan_transactions_total{" + kU + ",command=\"0x42\",end=\"answered\"} 1"},
     {"zelvan_start_temperature_celsius", "zelvan_temperature_setpoint_celsius", "zelvan_alarm",
      "zelvan_unit_info", "zelvan_broker_connected"}},
    {"UnitStatusAnswerGivesEveryAlarmByEntryAndText",
     [](LineMetrics& m) {
       // The index into `entry` is the alarm's number, so 2 and 23 are set. Their codes differ,
       // yet both samples read 1 and the count of active alarms is 2; entries left alone still
       // appear, with 0.
       Transaction(m, kUnit, kGetUnitStatus, {{ParseResult::kOk, 40}}, [](DecodedAnswer& d) {
         d.alarms.entry[2] = 0x02;
         d.alarms.entry[23] = 0x40;
         d.data.fanState = 0x02;
       });
     },
     {"zelvan_alarm{" + kU + ",alarm=\"1\",text=\"High pressure\"} 0",
      "zelvan_alarm{" + kU + ",alarm=\"2\",text=\"Low pressure\"} 1",
      "zelvan_alarm{" + kU + ",alarm=\"23\",text=\"Water on the floor\"} 1",
      "zelvan_alarm{" + kU + ",alarm=\"24\",text=\"Energy-saving card fault\"} 0",
      "zelvan_alarms_active{" + kU + "} 2", "zelvan_fan_running{" + kU + "} 1",
      "zelvan_heating_running{" + kU + "} 0"},
     {"zelvan_indoor_temperature_celsius"}},
    {"FailuresCountByCauseAndTheTransactionAsUnanswered",
     [](LineMetrics& m) {
       // Four attempts make four requests but one unanswered transaction, and the causes add up to
       // the same four: 1 + 2 + 1. The lines with 0 show that a counter is on the page before its
       // first event.
       Transaction(m, kUnit, kGetParameters,
                   {{ParseResult::kBadChecksum, 0}, {ParseResult::kNoFrame, 0},
                    {ParseResult::kNoFrame, 0}, {ParseResult::kIncomplete, 0}});
     },
     {"zelvan_requests_total{" + kU + ",command=\"0x47\"} 4",
      "zelvan_answers_total{" + kU + ",command=\"0x47\"} 0",
      "zelvan_failures_total{" + kU + ",command=\"0x47\",cause=\"bad_checksum\"} 1",
      "zelvan_failures_total{" + kU + ",command=\"0x47\",cause=\"no_answer\"} 2",
      "zelvan_failures_total{" + kU + ",command=\"0x47\",cause=\"incomplete\"} 1",
      "zelvan_failures_total{" + kU + ",command=\"0x47\",cause=\"return_code\"} 0",
      "zelvan_transactions_total{" + kU + ",command=\"0x47\",end=\"unanswered\"} 1",
      "zelvan_transactions_total{" + kU + ",command=\"0x47\",end=\"answered\"} 0"},
     {"zelvan_failures_total{" + kU + ",command=\"0x47\",cause=\"ok\"",
      "zelvan_start_temperature_celsius"}},
    // The last cause of all: its counter has a place of its own.
    {"ALineNeverQuietIsACauseOfItsOwn",
     [](LineMetrics& m) {
       // A second cause beside it shows that the two are kept apart: one each, not two under one
       // name.
       Transaction(m, kUnit, kGetParameters, {{ParseResult::kNoFrame, 0}, {ParseResult::kLineNeverQuiet, 0}});
     },
     {"zelvan_failures_total{" + kU + ",command=\"0x47\",cause=\"no_answer\"} 1",
      "zelvan_failures_total{" + kU + ",command=\"0x47\",cause=\"line_never_quiet\"} 1"},
     {}},
    {"AnswerTimesFillCumulativeBucketsInSeconds",
     [](LineMetrics& m) {
       // A bucket's bound belongs to it, so 3 and 5 ms both count under 0.005. 40 ms first shows
       // at 0.05, and 7000 ms lies above the 5 s bound, so +Inf alone takes it in: 2, 2, 3, 3, 4.
       // The sum is 3 + 5 + 40 + 7000 = 7048 ms, written as 7.048 s.
       for (int32_t ms : {3, 5, 40, 7000})
         Transaction(m, kUnit, kGetClock, {{ParseResult::kOk, ms}});
     },
     {"# TYPE zelvan_answer_time_seconds histogram",
      "zelvan_answer_time_seconds_bucket{" + kU + ",command=\"0x4D\",le=\"0.005\"} 2",
      "zelvan_answer_time_seconds_bucket{" + kU + ",command=\"0x4D\",le=\"0.025\"} 2",
      "zelvan_answer_time_seconds_bucket{" + kU + ",command=\"0x4D\",le=\"0.05\"} 3",
      "zelvan_answer_time_seconds_bucket{" + kU + ",command=\"0x4D\",le=\"5\"} 3",
      "zelvan_answer_time_seconds_bucket{" + kU + ",command=\"0x4D\",le=\"+Inf\"} 4",
      "zelvan_answer_time_seconds_sum{" + kU + ",command=\"0x4D\"} 7.048",
      "zelvan_answer_time_seconds_count{" + kU + ",command=\"0x4D\"} 4"},
     {}},
    {"ValuesAreEachUnitsOwnByTheAnswerBeforeThem",
     [](LineMetrics& m) {
       // Transaction puts no address into the decoded record, so a value can be filed only by the
       // attempt just before it. Unit 2 goes first, and the temperatures 202 and 201 differ, so a
       // mix-up would show as 20.2 under address 1.
       for (uint8_t address : {2, 1})
         Transaction(m, address, kGetAnalog, {{ParseResult::kOk, 30}},
                     [address](DecodedAnswer& d) { d.data.indoorTemp = static_cast<int16_t>(200 + address); });
     },
     {"zelvan_indoor_temperature_celsius{" + kU + "} 20.1",
      "zelvan_indoor_temperature_celsius{line=\"/dev/ttyUSB0\",address=\"2\"} 20.2"},
     {}},
    {"PortLossIsItsStateAndACount",
     [](LineMetrics& m) {
       // The release that follows a loss must not turn the state into closed: it stays lost, and
       // the loss counts once.
       Port(m, PortChange::kOpened);
       Port(m, PortChange::kLost);
       Port(m, PortChange::kReleased);
     },
     {"zelvan_port_state{line=\"/dev/ttyUSB0\",state=\"open\"} 0",
      "zelvan_port_state{line=\"/dev/ttyUSB0\",state=\"lost\"} 1",
      "zelvan_port_state{line=\"/dev/ttyUSB0\",state=\"closed\"} 0",
      "zelvan_port_losses_total{line=\"/dev/ttyUSB0\"} 1"},
     {"zelvan_requests_total"}},
    {"AnotherPortIsAnotherLineWithoutTheFormerFigures",
     [](LineMetrics& m) {
       // The second opening carries another port name, which starts a new line: neither the old
       // port's state nor its request counters may remain on the page.
       Port(m, PortChange::kOpened);
       Transaction(m, kUnit, kGetAnalog, {{ParseResult::kOk, 30}});
       Port(m, PortChange::kClosed);
       Port(m, PortChange::kOpened, "tcp://127.0.0.1:2000");
     },
     {"zelvan_port_state{line=\"tcp://127.0.0.1:2000\",state=\"open\"} 1"},
     {"zelvan_requests_total", "zelvan_port_state{line=\"/dev/ttyUSB0\""}},
    {"UnitTextsAreLabelsDecodedFromGbkUpToTheirNul",
     [](LineMetrics& m) {
       // The explicit lengths, 7 and 5, are needed because a string made from a plain literal
       // would stop at the NUL. The label ends at that NUL, so "tail" is missing from it; quote,
       // backslash and newline are escaped, and the byte 0x01 becomes the replacement character
       // U+FFFD.
       Transaction(m, kUnit, kGetMakerInfo, {{ParseResult::kOk, 30}}, [](DecodedAnswer& d) {
         d.info.collectorName = std::string("AC\"1\\\n\x01", 7) + std::string("\0tail", 5);
         d.info.softwareVersion = "V1";
         d.info.manufacturerName = "\xBF\xD5\xB5\xF7";  // 空调 in GBK
       });
     },
     {"zelvan_unit_info{" + kU +
      ",collector=\"AC\\\"1\\\\\\n\xEF\xBF\xBD\",software=\"V1\",manufacturer=\"空调\"} 1"},
     {}},
};

TEST(MetricsText, EachKindOfRecordGivesItsExactLines) {
  for (const PageCase& c : kCases) {
    // A fresh LineMetrics for every case keeps counters from running on into the next one.
    LineMetrics metrics("/dev/ttyUSB0");
    c.records(metrics);
    const std::string page = MetricsText::Render(metrics.Snapshot());
    const std::set<std::string> lines = Lines(page);
    for (const std::string& line : c.present) EXPECT_TRUE(lines.count(line)) << c.name << ": " << line;
    // A prefix also covers longer names: "zelvan_alarm" rules out zelvan_alarms_active too. HELP
    // and TYPE lines start with '#', so these prefixes test samples only.
    for (const std::string& prefix : c.absent)
      for (const std::string& line : lines)
        EXPECT_NE(line.rfind(prefix, 0), 0u) << c.name << ": " << line;
  }
}

TEST(MetricsText, BrokerFiguresAppearOnlyWhenTheRunPublishes) {
  MetricsSnapshot s;
  s.line = "COM1";
  // Without broker figures the word may not occur at all, not even in a HELP line.
  EXPECT_EQ(MetricsText::Render(s).find("broker"), std::string::npos);
  // Four different figures, so that a swapped pair would show: connected 1, published 120, dropped
  // 3, queued 7.
  s.broker = BrokerFigures{true, 120, 3, 7};
  const std::set<std::string> lines = Lines(MetricsText::Render(s));
  for (const char* line :
       {"zelvan_broker_connected{line=\"COM1\"} 1", "zelvan_publisher_published_total{line=\"COM1\"} 120",
        "zelvan_publisher_dropped_total{line=\"COM1\"} 3", "zelvan_publisher_queued{line=\"COM1\"} 7"})
    EXPECT_TRUE(lines.count(line)) << line;
}

TEST(MetricsText, ClearedStatisticsLeaveTheCountersGrowing) {
  LineMetrics metrics("/dev/ttyUSB0");
  Transaction(metrics, kUnit, kGetAnalog, {{ParseResult::kOk, 30}});
  // Prometheus takes a counter that falls for a restarted process, so clearing the statistics
  // between two answers must still leave 2 here, not 1.
  metrics.OnStatsCleared(0);
  Transaction(metrics, kUnit, kGetAnalog, {{ParseResult::kOk, 30}});
  EXPECT_TRUE(Lines(MetricsText::Render(metrics.Snapshot()))
                  .count("zelvan_answers_total{" + kU + ",command=\"0x42\"} 2"));
}

TEST(MetricsText, LabelValuesEscapeTheFormatsThreeAndReplaceTheRest) {
  // Backslash, quote and newline are escaped; other control characters and bytes that are not
  // valid UTF-8 turn into U+FFFD, one for each byte: two for the cut character, three for the
  // surrogate. The tab case is written as several literals because a hex escape would swallow the
  // "c" of "cr" and the "d" of "del" as further digits.
  const struct { std::string raw, label; } cases[] = {
      {"plain /dev/ttyS0", "plain /dev/ttyS0"},
      {"a\\b", "a\\\\b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"two\nlines", "two\\nlines"},
      {"tab\tcr\rdel\x7F", "tab\xEF\xBF\xBD" "cr\xEF\xBF\xBD" "del\xEF\xBF\xBD"},
      {"\xC3\xA9t\xC3\xA9 温度", "\xC3\xA9t\xC3\xA9 温度"},
      {"bad \xFF lead", "bad \xEF\xBF\xBD lead"},
      {"cut \xE6\xB8", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) EXPECT_EQ(MetricsText::LabelValue(c.raw), c.label) << c.raw;
}

TEST(MetricsText, NumbersAreShortestAndSpelledAsTheFormatWants) {
  // Shortest means the fewest digits that still give the same double, so 25.3 and not
  // 25.300000000000001. Infinity needs its sign even when positive.
  const struct { double value; const char* text; } cases[] = {
      {25.3, "25.3"}, {-0.5, "-0.5"}, {0, "0"}, {1e21, "1e+21"}, {0.005, "0.005"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"}};
  for (const auto& c : cases) EXPECT_EQ(MetricsText::Number(c.value), c.text);
}

// Every family has its HELP and TYPE once, before its samples, and no
// series comes twice: what a scraper refuses a page for.
TEST(MetricsText, EveryFamilyIsDeclaredOnceAndEverySeriesIsUnique) {
  LineMetrics metrics("/dev/ttyUSB0");
  Port(metrics, PortChange::kOpened);
  // Two addresses put the same families on the page under different labels, and a failed attempt
  // before each answer gives the failure counters something to count.
  for (uint8_t address : {1, 7})
    for (uint8_t cid2 : {kGetAnalog, kGetSwitchState, kGetParameters, kGetClock, kGetMakerInfo,
                         kGetUnitStatus, kGetUnitState})
      Transaction(metrics, address, cid2, {{ParseResult::kNoFrame, 0}, {ParseResult::kOk, 20}});
  std::istringstream in(MetricsText::Render(metrics.Snapshot()));
  std::set<std::string> declared, series;
  std::string family;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# HELP ", 0) == 0) {
      // 7 is the length of "# HELP ", and the name runs to the next space.
      family = line.substr(7, line.find(' ', 7) - 7);
      EXPECT_TRUE(declared.insert(family).second) << family;
      continue;
    }
    // A TYPE line passes only for the family whose HELP came last; any other falls through to the
    // '#' check and fails there.
    if (line.rfind("# TYPE " + family + " ", 0) == 0) continue;
    ASSERT_FALSE(line.empty());
    ASSERT_NE(line[0], '#') << line;
    // Comparing the start lets a histogram's _bucket, _sum and _count lines pass under their
    // family's name.
    EXPECT_EQ(line.rfind(family, 0), 0u) << line << " outside " << family;
    // The series is the line without its value. The cut is at the last space, since label values
    // may hold spaces of their own.
    EXPECT_TRUE(series.insert(line.substr(0, line.rfind(' '))).second) << line;
  }
  // A floor, so that an almost empty page can't pass merely because the loop found nothing to
  // object to.
  EXPECT_GT(declared.size(), 30u);
}

}  // namespace
}  // namespace zelvan
