/*
 * Checks the requests the protocol writes: the characters on the line, the bytes reported to
 * subscribers, the address and the sent count. The tests go through Build, which sends without
 * waiting or parsing, so no answer needs scripting.
 */
#include <gtest/gtest.h>

#include "support/TestLine.h"
#include "util/NumberFormat.h"

namespace zelvan {
namespace {

// Takes a list rather than a string literal, which would end at the first zero byte.
std::string Bytes(std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); }

TEST(BuildRequest, EncodesWorkedExampleFrames) {
  // `info` is the start of the command's data, not always all of it: 0x49 gives 82, and the
  // settings supply 00FA. LENGTH counts hex characters, so the single byte 0x10 gives E002.
  const struct { uint8_t cid2; std::vector<uint8_t> info; std::string chars; std::string tx; } cases[] = {
      {0x42, {}, "~210160420000FDB0\r", Bytes({0x7E, 0x21, 0x01, 0x60, 0x42, 0x00, 0x00, 0xFD, 0xB0, 0x0D})},
      {0x45, {0x10}, "~21016045E00210FD35\r",
       Bytes({0x7E, 0x21, 0x01, 0x60, 0x45, 0xE0, 0x02, 0x10, 0xFD, 0x35, 0x0D})},
      {0x49, {0x82}, "~21016049A0068200FAFC41\r",
       Bytes({0x7E, 0x21, 0x01, 0x60, 0x49, 0xA0, 0x06, 0x82, 0x00, 0xFA, 0xFC, 0x41, 0x0D})},
      {0x4E, {}, "~2101604E200E07DC0506070809FA95\r",
       Bytes({0x7E, 0x21, 0x01, 0x60, 0x4E, 0x20, 0x0E, 0x07, 0xDC, 0x05, 0x06, 0x07, 0x08, 0x09, 0xFA, 0x95, 0x0D})},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.Edit([&c](DeviceRecords& r) {
      // Goes out as 00FA, which is 250, ten times the setpoint. The year below becomes 07DC.
      r.settings.tempSetpoint = 25;
      r.settings.year = 2012;
      r.settings.month = 5;
      r.settings.day = 6;
      r.settings.hour = 7;
      r.settings.minute = 8;
      r.settings.second = 9;
      std::copy(c.info.begin(), c.info.end(), r.command.begin());
    });
    t.Build(c.cid2);
    ASSERT_EQ(t.link.written.size(), 1u);
    // The unary plus prints the code as a number instead of a character.
    EXPECT_EQ(t.link.written[0], c.chars) << +c.cid2;
    ASSERT_EQ(t.records.sent.size(), 1u);
    EXPECT_EQ(Chars(t.records.sent[0].bytes), c.tx) << +c.cid2;
    EXPECT_TRUE(t.records.attempts.empty());  // judged only after its wait
    EXPECT_EQ(t.view.State().sent, "1");
    ASSERT_EQ(t.view.send.Lines().size(), 1u);
    EXPECT_EQ(t.view.send.Lines()[0].substr(0, 6), "Tx:7e ");
  }
}

// The window and the CLI give the box's number, as it reads, as the address.
TEST(BuildRequest, AddressIsLowByteOfBoxNumber) {
  // Only the low byte survives: 300 is 0x12C and gives 2C, and -1 gives FF. Empty text and "0a"
  // read as 0.
  const struct { const char* text; const char* adr; } cases[] = {
      {"01", "01"}, {"09", "09"}, {"300", "2C"}, {"-1", "FF"}, {"", "00"}, {"0a", "00"}, {"255", "FF"},
  };
  for (const auto& c : cases) {
    TestLine t;
    t.address = static_cast<uint8_t>(ReadDialogInt(c.text) & 0xFF);
    t.Build(0x42);
    const std::string body = std::string("21") + c.adr + "60420000";
    EXPECT_EQ(t.link.written.at(0), Frame(body)) << '"' << c.text << '"';
    // Index 2 is the address, behind the start byte and the version.
    EXPECT_EQ(t.records.sent.at(0).bytes.at(2), HexPairToByte(c.adr[0], c.adr[1]));
  }
}

TEST(BuildRequest, EveryAttemptCountsOneMoreSent) {
  TestLine t;
  // Nothing is parsed between the builds, so the answered field must stay empty.
  for (int i = 0; i < 3; ++i) t.Build(0x42);
  EXPECT_EQ(t.view.State().sent, "3");
  EXPECT_EQ(t.Stats().sentCount, 3u);
  EXPECT_EQ(t.view.State().answered, "");  // untouched by sending
}

}  // namespace
}  // namespace zelvan
