// What zelvan-cli says when it refuses a command line, and what it sends
// when it accepts one: every refusal names what was typed and the range
// taken, in one form, before any port is opened; an accepted value reaches
// the unit as typed. Then the texts it prints for people: an interrupted
// scan says what it covered, and a unit's texts cannot reach the terminal
// raw.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/CliTestSupport.h"
#include "tools/cli/ScanReport.h"
#include "util/TerminalText.h"

namespace zelvan::e2e {
namespace {

// In the first test's table the message holds only the ending, and the range text kBaud or kTemp
// is put in front of it. In the second test's table it is the complete line.
struct Refusal {
  std::vector<std::string> args;
  const char* message;  // the first line on stderr, after "zelvan-cli: "
};

// This text and kTemp end in "; " because the ending from the table is appended with nothing in
// between. Dropping the blank would break every comparison that uses them.
const char* const kBaud =
    "--baud needs a rate in bits per second from 1 to 4000000, in decimal digits such as 9600 or "
    "115200; ";
// The unit reads the setpoint back in tenths, where 3276 is 32760 and still fits a signed 16-bit
// number (at most 32767), while 3277 would be 32770.
const char* const kTemp = "temp-setpoint takes whole degrees Celsius from -3276 to 3276; ";

// Returns the text without its line end. If there is no line end, find gives npos and substr
// returns the whole text; an empty text stays empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(CliMessages, RefusedValuesNameWhatWasTypedAndTheRangeBeforeAnyPortIsOpened) {
  // The endings separate three kinds of refusal: not a number, outside the range, and too precise.
  // A well-formed number too long for 64 bits still counts as outside the range, and so does 1e9
  // for the setpoint, which accepts exponents where --baud does not. In the last case the typed
  // control characters must come back escaped; a raw line end would cut the first line short.
  const std::vector<Refusal> cases = {
      {{"--baud", "abc", "send", "42"}, "\"abc\" is not a whole number in decimal digits"},
      {{"--baud", "", "send", "42"}, "\"\" is not a whole number in decimal digits"},
      {{"--baud", "0x2580", "send", "42"}, "\"0x2580\" is not a whole number in decimal digits"},
      {{"--baud", "99999999999999999999", "send", "42"},
       "\"99999999999999999999\" is outside that range"},
      {{"--baud", "9600abc", "send", "42"}, "\"9600abc\" is not a whole number in decimal digits"},
      {{"--baud", "1.5", "send", "42"}, "\"1.5\" is not a whole number in decimal digits"},
      {{"--baud", "0", "poll"}, "\"0\" is outside that range"},
      {{"--baud=-9600", "read-info"}, "\"-9600\" is outside that range"},
      {{"set-param", "temp-setpoint", "3277"}, "\"3277\" is outside that range"},
      {{"set-param", "temp-setpoint", "-3277"}, "\"-3277\" is outside that range"},
      {{"set-param", "temp-setpoint", "abc"}, "\"abc\" is not a number"},
      {{"set-param", "temp-setpoint", ""}, "\"\" is not a number"},
      {{"set-param", "temp-setpoint", "nan"}, "\"nan\" is not a number"},
      {{"set-param", "temp-setpoint", "inf"}, "\"inf\" is not a number"},
      {{"set-param", "temp-setpoint", "1e9"}, "\"1e9\" is outside that range"},
      {{"set-param", "temp-setpoint", "25.5"}, "\"25.5\" has more precision than that"},
      {{"set-param", "temp-setpoint", "\x1b[2J\n"}, "\"\\x1b[2J\\n\" is not a number"},
  };
  for (const Refusal& c : cases) {
    // A port that cannot be opened comes first in every case. If the tool tried the port before it
    // checked the values, the message would be about the port instead.
    std::vector<std::string> args = {"--port", "/dev/zelvan-no-such-port"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliResult r = RunCli(args, kCliTimeoutMs);
    ASSERT_TRUE(r.finished);
    // A port that cannot be opened also ends in 2, so the code alone does not show what was
    // refused; the text compared below does.
    EXPECT_EQ(r.exitCode, 2);
    // Tests for a prefix because one case passes "--baud=-9600" as a single argument. Comparing
    // with "--baud" for equality would choose the temperature text for it.
    const std::string need = c.args[0].rfind("--baud", 0) == 0 ? kBaud : kTemp;
    // Not "cannot open the port": the command line was refused first.
    EXPECT_EQ(FirstLine(r.err), "zelvan-cli: " + need + c.message);
    EXPECT_TRUE(r.lines.empty());
  }
}

TEST(CliMessages, EveryOtherNumberAndClockFieldNamesItsRange) {
  // Some limits depend on the other values: the day may go up to 28 in 2023-02 but to 30 in
  // 2024-04. --address has two forms of refusal: a single value such as 256 names the unit address
  // range, while a value with commas names the rules for a list. --log-max has one ending for all
  // its refusals, whether the size is too small (3K), too large (1025G) or badly written (10MB).
  const std::vector<Refusal> cases = {
      {{"set-param", "humidity-deviation", "0.5"},
       "humidity-deviation takes whole percent relative humidity from -3276 to 3276; \"0.5\" has "
       "more precision than that"},
      {{"set-clock", "99999", "1", "1", "1", "1", "1"},
       "set-clock needs a year from 2000 to 2099; \"99999\" is outside that range"},
      {{"set-clock", "-1", "1", "1", "1", "1", "1"},
       "set-clock needs a year from 2000 to 2099; \"-1\" is outside that range"},
      {{"set-clock", "1999", "12", "31", "0", "0", "0"},
       "set-clock needs a year from 2000 to 2099; \"1999\" is outside that range"},
      {{"set-clock", "2024", "13", "1", "0", "0", "0"},
       "set-clock needs a month from 1 to 12; \"13\" is outside that range"},
      {{"set-clock", "2024", "0", "1", "0", "0", "0"},
       "set-clock needs a month from 1 to 12; \"0\" is outside that range"},
      {{"set-clock", "2023", "2", "29", "0", "0", "0"},
       "set-clock needs a day from 1 to 28 in 2023-02; \"29\" is outside that range"},
      {{"set-clock", "2024", "4", "31", "0", "0", "0"},
       "set-clock needs a day from 1 to 30 in 2024-04; \"31\" is outside that range"},
      {{"set-clock", "2024", "1", "1", "24", "0", "0"},
       "set-clock needs an hour from 0 to 23; \"24\" is outside that range"},
      {{"set-clock", "2024", "1", "1", "0", "60", "0"},
       "set-clock needs a minute from 0 to 59; \"60\" is outside that range"},
      {{"set-clock", "2024", "1", "1", "0", "0", "x"},
       "set-clock needs a second from 0 to 59; \"x\" is not a whole number in decimal digits"},
      {{"scan", "--timeout", "99999999999"},
       "--timeout needs milliseconds from 1 to 60000; \"99999999999\" is outside that range"},
      {{"scan", "--timeout", "0"},
       "--timeout needs milliseconds from 1 to 60000; \"0\" is outside that range"},
      {{"scan", "--from", "256"},
       "--from needs an address from 0 to 255; \"256\" is outside that range"},
      {{"scan", "--to"}, "--to needs a value"},
      {{"scan", "--from", "9", "--to", "3"}, "scan needs --from at or below --to, not 9 above 3"},
      {{"--gap", "60001", "send", "42"},
       "--gap needs milliseconds from 0 to 60000; \"60001\" is outside that range"},
      {{"--address", "256", "send", "42"},
       "--address needs a unit address from 0 to 255 in decimal digits, such as 1 or 01; \"256\" "
       "is outside that range"},
      {{"--address", "0x01", "send", "42"},
       "--address needs a unit address from 0 to 255 in decimal digits, such as 1 or 01; "
       "\"0x01\" is not a whole number in decimal digits"},
      {{"poll", "--cycles", "1e3"},
       "--cycles needs a whole number from 1 to 2147483647; \"1e3\" is not a whole number in "
       "decimal digits"},
      {{"test"}, "test needs a plan file"},
      {{"test", "a.toml", "b.toml"}, "test takes one plan file, not also \"b.toml\""},
      {{"test", "a.toml", "--junit"}, "--junit needs a file"},
      {{"--address", "1,2,1", "test", "a.toml"},
       "--address needs addresses from 0 to 255, comma-separated, each once; address 1 twice"},
      {{"--address", "1,,2", "test", "a.toml"},
       "--address needs addresses from 0 to 255, comma-separated, each once; an empty item"},
      {{"--address", "1,2", "send", "42"}, "--address takes a list only with poll and test"},
      {{"--quiet=yes", "poll"}, "--quiet takes no value"},
      {{"--quiet", "test", "a.toml"},
       "--quiet and --log are not for test: it prints its own table of steps"},
      {{"--log", "", "poll"}, "--log needs a file"},
      {{"--log-max", "3K", "poll"},
       "--log-max needs a size from 4K to 1024G, decimal digits with K, M or G such as 10M; \"3K\" is not one"},
      {{"--log-max", "1025G", "poll"},
       "--log-max needs a size from 4K to 1024G, decimal digits with K, M or G such as 10M; \"1025G\" is not one"},
      {{"--log-max", "10MB", "poll"},
       "--log-max needs a size from 4K to 1024G, decimal digits with K, M or G such as 10M; \"10MB\" is not one"},
      {{"--log-max", "-1M", "poll"},
       "--log-max needs a size from 4K to 1024G, decimal digits with K, M or G such as 10M; \"-1M\" is not one"},
  };
  for (const Refusal& c : cases) {
    std::vector<std::string> args = {"--port", "/dev/zelvan-no-such-port"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliResult r = RunCli(args, kCliTimeoutMs);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    // The full first line is compared, so the wording, the range and the quoted value are all
    // fixed. A changed limit in the tool needs the same change in the table above.
    EXPECT_EQ(FirstLine(r.err), std::string("zelvan-cli: ") + c.message);
    EXPECT_TRUE(r.lines.empty());
  }
}

TEST(CliMessages, ValuesAtTheEdgesOfTheirRangesReachTheUnitAsTyped) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  // Whole degrees go in and tenths come back: "2.5e1" is 25 degrees, so 250. "25.0" is accepted
  // because its fraction is zero, whereas the refusal test above has 25.5 turned down as too
  // precise.
  const struct {
    const char* typed;
    long long tenths;  // as the unit reads it back
  } setpoints[] = {{"3276", 32760}, {"-3276", -32760}, {"25.0", 250}, {"2.5e1", 250}, {"+0", 0}};
  for (const auto& c : setpoints) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(RunOn(sim, {"set-param", "temp-setpoint", c.typed}).exitCode, 0);
    // The value is read back by a second run with command 47, so the document shows what the unit
    // stored and not what the first run meant to send.
    const JsonDoc doc = LastJson(RunOn(sim, {"--json", "send", "47"}).lines);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int("deviceData.tempSetpoint"), c.tenths);
  }
  // The unit's clock runs on, so the hour is noon: no second rolls the date.
  const std::vector<std::vector<std::string>> dates = {{"2024", "2", "29"}, {"2099", "12", "31"},
                                                       {"2000", "1", "1"}};
  // 29 February 2024 exists only because that is a leap year; the other two dates are the last and
  // the first day of the years that set-clock takes.
  for (const auto& date : dates) {
    SCOPED_TRACE(::testing::PrintToString(date));
    ASSERT_EQ(RunOn(sim, {"set-clock", date[0], date[1], date[2], "12", "0", "0"}).exitCode, 0);
    const JsonDoc doc = LastJson(RunOn(sim, {"--json", "send", "4d"}).lines);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int("deviceData.clockYear"), std::stoll(date[0]));
    EXPECT_EQ(doc.Int("deviceData.clockMonth"), std::stoll(date[1]));
    EXPECT_EQ(doc.Int("deviceData.clockDay"), std::stoll(date[2]));
    // Minutes and seconds are left unchecked because the unit's clock has moved on between the two
    // runs.
    EXPECT_EQ(doc.Int("deviceData.clockHour"), 12);
  }
}

TEST(CliMessages, InterruptedScanSaysItWasStoppedAndWhichAddressesItAsked) {
  // Only address 3 answers, so the scan has one unit to report when it is stopped. The trace on
  // the simulator's stderr tells the test how far the scan has come.
  SimProcess sim({"--steady", "--address", "3", "--trace"});
  ASSERT_TRUE(sim.Started());
  // At 50 ms for each silent address, the full range of 1 to 254 would take more than 12 seconds,
  // so the signal sent after address 8 falls well inside the scan.
  CliProcess cli({"--port", sim.PortPath(), "scan", "--timeout", "50"});
  // Ready when the simulator has read the request to address 8.
  std::string trace;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCliTimeoutMs);
  // The request starts like the logged 7e 21 01 60, with 7e shown as its character ~ and address
  // 08 in place of 01. The time limit keeps a scan that never gets there from hanging the test.
  while (trace.find("rx ~210860") == std::string::npos && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The pieces are joined before the search, so a request whose text is split between two reads
    // is still found.
    trace += sim.TakeStderr();
  }
  // The loop also ends when time runs out. This check tells the two endings apart before the
  // signal is sent.
  ASSERT_NE(trace.find("rx ~210860"), std::string::npos);
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  // 128 plus SIGINT, which is 2.
  EXPECT_EQ(cli.ExitCode(), 130);
  const std::string err = cli.Stderr();
  const std::string head = "zelvan-cli: the scan was stopped; it asked addresses 1 to ";
  ASSERT_EQ(err.rfind(head, 0), 0u) << err;
  // stoi stops at the first character that is not a digit, so "7 of 1 to 254" gives 7. The exact
  // number depends on timing, hence the bounds below; the whole line is then rebuilt from it to
  // check the rest of the wording.
  const int swept = std::stoi(err.substr(head.size()));
  EXPECT_GE(swept, 7);  // 8 may have been cut short
  // The last address of the range here would mean that the scan ran to its end and was not
  // interrupted.
  EXPECT_LT(swept, 254);
  EXPECT_EQ(FirstLine(err), head + std::to_string(swept) + " of 1 to 254");
  // What was found is still printed: unit 3.
  ASSERT_EQ(cli.Lines().size(), 2u);
  // The first line is the table's heading, so the unit's row is at index 1. The blank after the 3
  // keeps an address such as 30 from matching.
  EXPECT_EQ(cli.Lines()[1].rfind("3 ", 0), 0u) << cli.Lines()[1];
}

TEST(TerminalText, ControlCharactersAndMalformedUtf8AreEscaped) {
  // Line feed, carriage return and tab get their short names, a backslash is doubled, and other
  // control or malformed bytes become \x with two hex digits each. Valid UTF-8 is not enough to
  // pass: c2 9b is well formed but encodes a control character, so both its bytes are escaped,
  // while c2 a0 goes through unchanged. The literal before "2J" is split because the compiler
  // would otherwise read the 2 as a further hex digit.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"ZV-SIM", "ZV-SIM"},
      {"泽尔文", "泽尔文"},
      {"two\nlines", "two\\nlines"},
      {"\r\t", "\\r\\t"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"a\\b", "a\\\\b"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},  // C1 CSI
      {"\xc2\xa0", "\xc2\xa0"},           // no-break space is printable
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xe6\xb3", "\\xe6\\xb3"},         // cut short
      {"\xc0\x8a", "\\xc0\\x8a"},         // overlong line feed
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalText::Escaped(c.text), c.shown) << c.text;
  // The length is given because a string built from the bare literal would end at the NUL and hold
  // only "a".
  EXPECT_EQ(TerminalText::Escaped(std::string("a\0b", 3)), "a\\x00b");
  // Quoted also escapes the quotes inside the text, so its end stays clear. Each inner quote gets
  // a single backslash, which must not be doubled again by the escaping of backslashes.
  EXPECT_EQ(TerminalText::Quoted("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
}

TEST(ScanReport, UnitTextsCannotSplitARowOrReachTheTerminalRaw) {
  // The first unit carries a line feed, a terminal title sequence and a tab, one in each text. The
  // second has no collector name and a maker's name in UTF-8, so the table must cope with a
  // missing text and with bytes above 0x7f.
  const std::vector<cli::ScanUnit> units = {
      {1, "0x21", "line\nfeed", "\x1b]0;title\x07", "tab\there"},
      {2, "0x21", std::nullopt, "V1.0", "泽尔文"},
  };
  const std::vector<std::string> lines = cli::ScanReport::Table(units, 1, 2);
  // A heading and one row for each unit. It is asserted because lines[1] is read below.
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    // The cast matters where char is signed: the UTF-8 bytes of the second maker's name would be
    // negative there, count as below 0x20 and fail the check.
    for (const char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << line;
  }
  EXPECT_NE(lines[1].find("line\\nfeed"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\\x1b]0;title\\x07"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("tab\\there"), std::string::npos) << lines[1];
  // The middle value is the last address asked. 0 lies below the first address, 1, which means
  // that none was asked, so the text must not claim a range that was covered.
  EXPECT_EQ(cli::ScanReport::StoppedText(1, 0, 254),
            "the scan was stopped before any of addresses 1 to 254 was asked");
}

}  // namespace
}  // namespace zelvan::e2e
