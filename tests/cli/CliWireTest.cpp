// zelvan-cli against zelvan-sim over a pseudo-terminal: the bytes each
// command puts on the wire (Tx lines, hand-computed frames) and what it
// reads back (--json, simulator values held steady).
#include <gtest/gtest.h>

#include <ctime>

#include "support/CliTestSupport.h"

namespace zelvan::e2e {
namespace {

// The closing log line of an answered request; the send test compares it whole, once the time
// stamp has been taken off.
constexpr const char* kMatched = "(命令一致)";

struct SendCase {
  // The rows vary the spelling on purpose: bare hex, a 0x or 0X prefix, and upper or lower case
  // digits must all give the same kind of request.
  const char* code;  // as typed on the command line
  // The two bytes before 0d are a checksum over the frame's characters, not its bytes: the codes
  // of "210160420000" add up to 0x250, and 0x10000 - 0x250 = 0xfdb0, logged as "fd b0". A changed
  // field therefore needs a new checksum in the expected text.
  const char* tx;
};

// Frames for address 01. A 0x45 from the list goes out as "switch on":
// the outgoing INFO byte is still 0 on a fresh console.
const SendCase kSends[] = {
    {"42", "Tx:7e 21 01 60 42 00 00 fd b0 0d (T)"},
    {"0x43", "Tx:7e 21 01 60 43 00 00 fd af 0d (T)"},
    {"45", "Tx:7e 21 01 60 45 e0 02 10 fd 35 0d (T)"},
    {"47", "Tx:7e 21 01 60 47 00 00 fd ab 0d (T)"},
    {"4D", "Tx:7e 21 01 60 4d 00 00 fd 9e 0d (T)"},
    {"4f", "Tx:7e 21 01 60 4f 00 00 fd 9c 0d (T)"},
    {"0X50", "Tx:7e 21 01 60 50 00 00 fd b1 0d (T)"},
    {"51", "Tx:7e 21 01 60 51 00 00 fd b0 0d (T)"},
    {"82", "Tx:7e 21 01 60 82 00 00 fd ac 0d (T)"},
    {"83", "Tx:7e 21 01 60 83 00 00 fd ab 0d (T)"},
};

TEST(CliWire, SendPutsTheRequestFrameOnTheWireAndLogsTheAnswer) {
  // One simulator serves all the rows, while each row starts the CLI afresh, so no console state
  // passes from one code to the next.
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  for (const SendCase& c : kSends) {
    SCOPED_TRACE(c.code);
    const CliResult r = RunOn(sim, {"send", c.code});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    const auto lines = Unstamped(r.lines);
    // Request, answer and verdict, one line each: a retry would add lines and fail here, before
    // the indexing below.
    ASSERT_EQ(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[0], c.tx);
    // An answer from address 01 with RTN 00, as its characters' codes.
    EXPECT_EQ(lines[1].rfind("Rx:7e 32 31 30 31 36 30 30 30 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], kMatched);
  }
}

TEST(CliWire, LogLinesKeepTheConsolesFormatAndStamp) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"send", "4f"});
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.lines.size(), 3u);
  // The stamp is the UTC+8 time of day, and no CR survives.
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The stamp is the last ten characters, as in "(14:03:27)", so its hour is the two characters
  // after the bracket.
  const std::string stamp = r.lines[0].substr(r.lines[0].size() - 10);
  const int hour = std::stoi(stamp.substr(1, 2));
  // The clock is read after the CLI has ended, so the hour may have turned since the line was
  // stamped. With 06:00 UTC read here, both 14 and 13 pass; the modulo carries 17:00 UTC over to
  // 1.
  EXPECT_TRUE(hour == (utc.tm_hour + 8) % 24 || hour == (utc.tm_hour + 7) % 24) << stamp;
  for (const std::string& l : r.lines) EXPECT_EQ(l.find('\r'), std::string::npos);
  // The answer with RTN 00 and no INFO, exactly as received.
  EXPECT_EQ(Unstamped(r.lines[1]),
            "Rx:7e 32 31 30 31 36 30 30 30 30 30 30 30 46 44 42 36 0d (T)");
}

TEST(CliWire, AddressOptionTakesTheUnitsAddressInDecimal) {
  SimProcess sim({"--steady", "--address", "12"});
  ASSERT_TRUE(sim.Started());
  // The leading zero must not make the number octal: "012" has to go out as 0c, which is twelve,
  // and not as 0a.
  const CliResult r = RunOn(sim, {"--address", "012", "send", "42"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(Unstamped(r.lines[0]).substr(0, 18), "Tx:7e 21 0c 60 42 ");
}

// One set-point, followed from the command line through the frame to the value read back. The
// option takes whole units, but the wire and the JSON carry tenths.
struct ParamCase {
  const char* name;
  const char* value;  // whole units
  const char* tx;
  const char* readBack;  // field of the 0x47 answer, tenths
  long long expected;
};

// The INFO is a selector byte and a signed 16-bit value, high byte first: 25 becomes 250, sent as
// 00 fa, and -3 becomes -30, sent as ff e2. The length counts characters, so these three bytes
// give 06, and the a in front is its check digit (6 + 10 = 16).
const ParamCase kParams[] = {
    {"temp-setpoint", "25", "Tx:7e 21 01 60 49 a0 06 82 00 fa fc 41 0d (T)",
     "deviceData.tempSetpoint", 250},
    {"temp-deviation", "7", "Tx:7e 21 01 60 49 a0 06 83 00 46 fc 5d 0d (T)",
     "deviceData.tempDeviation", 70},
    {"humidity-setpoint", "50", "Tx:7e 21 01 60 49 a0 06 84 01 f4 fc 4b 0d (T)",
     "deviceData.humiditySetpoint", 500},
    {"humidity-deviation", "-3", "Tx:7e 21 01 60 49 a0 06 85 ff e2 fc 22 0d (T)",
     "deviceData.humidityDeviation", -30},
};

TEST(CliWire, SetParamSendsTheSetPointAndTheUnitReadsItBack) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  for (const ParamCase& c : kParams) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    const CliResult set = RunOn(sim, {"set-param", c.name, c.value});
    ASSERT_TRUE(set.finished);
    EXPECT_EQ(set.exitCode, 0);
    ASSERT_FALSE(set.lines.empty());
    EXPECT_EQ(Unstamped(set.lines[0]), c.tx);
    // A separate run does the reading, so the value has to come from the simulator and not from
    // what the first console remembered.
    const CliResult get = RunOn(sim, {"--json", "send", "47"});
    const JsonDoc doc = LastJson(get.lines);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int(c.readBack), c.expected);
  }
}

TEST(CliWire, SetClockSendsTheGivenTimeAndTheModuleKeepsIt) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  // The arguments run from year to second. The year takes two bytes, 07 e4 for 2020, and the rest
  // one each: seven bytes, or fourteen characters, hence the length 0e.
  const CliResult set = RunOn(sim, {"set-clock", "2020", "5", "6", "7", "8", "9"});
  ASSERT_TRUE(set.finished);
  EXPECT_EQ(set.exitCode, 0);
  ASSERT_FALSE(set.lines.empty());
  EXPECT_EQ(Unstamped(set.lines[0]),
            "Tx:7e 21 01 60 4e 20 0e 07 e4 05 06 07 08 09 fa a3 0d (T)");
  const JsonDoc doc = LastJson(RunOn(sim, {"--json", "send", "4d"}).lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("deviceData.clockYear"), 2020);
  EXPECT_EQ(doc.Int("deviceData.clockMonth"), 5);
  EXPECT_EQ(doc.Int("deviceData.clockDay"), 6);
  EXPECT_EQ(doc.Int("deviceData.clockHour"), 7);
  EXPECT_EQ(doc.Int("deviceData.clockMinute"), 8);
  // An exact second holds only if the module's clock does not advance between the two runs.
  EXPECT_EQ(doc.Int("deviceData.clockSecond"), 9);
}

// Reads one byte of a logged frame, counted from 0 at the 7e. "Tx:" takes three characters and
// each byte three more with its space, so index 7, the high byte of the year, starts at character
// 24.
int TxByte(const std::string& tx, int index) {
  return std::stoi(tx.substr(3 + 3 * static_cast<size_t>(index), 2), nullptr, 16);
}

TEST(CliWire, SetClockWithoutArgumentsSendsTheUtcDateWithTheHourAtUtcPlus8) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const std::time_t before = std::time(nullptr);
  const CliResult r = RunOn(sim, {"set-clock"});
  const std::time_t after = std::time(nullptr);
  ASSERT_TRUE(r.finished);
  ASSERT_FALSE(r.lines.empty());
  const std::string tx = r.lines[0];
  // Fixes the header and length first, so that the indexes used below are sure to fall on the
  // clock fields.
  ASSERT_EQ(tx.rfind("Tx:7e 21 01 60 4e 20 0e ", 0), 0u) << tx;
  bool matched = false;
  // The CLI took its time somewhere between the two readings, so matching either is enough, even
  // if an hour or a day turned meanwhile. All the fields must match the same reading; minutes and
  // seconds are left out.
  for (std::time_t t : {before, after}) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    matched = matched || (TxByte(tx, 7) * 256 + TxByte(tx, 8) == utc.tm_year + 1900 &&
                          TxByte(tx, 9) == utc.tm_mon + 1 && TxByte(tx, 10) == utc.tm_mday &&
                          TxByte(tx, 11) == (utc.tm_hour + 8) % 24);
  }
  EXPECT_TRUE(matched) << tx;
}

TEST(CliWire, PowerSwitchesTheUnitOffAndOn) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const struct {
    const char* arg;
    const char* tx;
    // Off comes first, so the second step has to change the state that the first one left in the
    // simulator.
    long long powerState;
  } steps[] = {{"off", "Tx:7e 21 01 60 45 e0 02 1f fd 1f 0d (T)", 0},
               {"on", "Tx:7e 21 01 60 45 e0 02 10 fd 35 0d (T)", 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.arg);
    const CliResult set = RunOn(sim, {"power", s.arg});
    ASSERT_TRUE(set.finished);
    EXPECT_EQ(set.exitCode, 0);
    ASSERT_FALSE(set.lines.empty());
    EXPECT_EQ(Unstamped(set.lines[0]), s.tx);
    const JsonDoc doc = LastJson(RunOn(sim, {"--json", "send", "43"}).lines);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int("deviceData.powerState"), s.powerState);
  }
}

TEST(CliWire, UnitStateAnswerFillsTheAlarmFlags) {
  SimProcess sim({"--steady", "--alarms", "81,00,80"});
  ASSERT_TRUE(sim.Started());
  const JsonDoc doc = LastJson(RunOn(sim, {"--json", "send", "82"}).lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  for (int entry = 1; entry <= 24; ++entry) {
    // Each byte fills eight entries, lowest bit first, and an entry keeps the bit's own weight
    // instead of 1. So 81 sets entry 1 to 1 and entry 8 to 128, and 80 in the third byte sets
    // entry 24 to 128.
    const long long expected = entry == 1 ? 1 : (entry == 8 || entry == 24) ? 128 : 0;
    EXPECT_EQ(doc.Int("alarmFlags[" + std::to_string(entry - 1) + "]"), expected) << entry;
  }
  // Three alarm bytes make exactly 24 entries; a 25th would mean decoding ran past them.
  EXPECT_EQ(doc.leaves.count("alarmFlags[24]"), 0u);
}

TEST(CliWire, ReadInfoReadsTheFourRecordsAndDecodesTheMakerTexts) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const CliResult r = RunOn(sim, {"--json", "read-info"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0);
  const auto tx = Unstamped(LinesStarting(r.lines, "Tx:"));
  const std::vector<std::string> expectedTx = {
      "Tx:7e 21 01 60 4d 00 00 fd 9e 0d (T)", "Tx:7e 21 01 60 4f 00 00 fd 9c 0d (T)",
      "Tx:7e 21 01 60 50 00 00 fd b1 0d (T)", "Tx:7e 21 01 60 51 00 00 fd b0 0d (T)"};
  // Comparing the whole list checks the order too, and that no record was asked for twice.
  EXPECT_EQ(tx, expectedTx);
  const auto log = LogLines(r.lines);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "读取成功！");
  const JsonDoc doc = LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("result"), 0);
  // Texts end at their first NUL; GBK arrives as UTF-8.
  EXPECT_EQ(doc.Text("deviceInfo.collectorName"), "ZV-SIM");
  EXPECT_EQ(doc.Text("deviceInfo.softwareVersion"), "V1.0");
  EXPECT_EQ(doc.Text("deviceInfo.manufacturerName"), "Zelvan Sim 泽尔文");
  EXPECT_EQ(doc.Text("deviceInfo.protocolVersion"), "0x21");
  EXPECT_EQ(doc.Text("deviceInfo.deviceAddress"), "01");
  EXPECT_EQ(doc.Text("deviceInfo.versionNote"), "");
}

}  // namespace
}  // namespace zelvan::e2e
