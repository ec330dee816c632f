/*
 * Checks the request frames sent for a command, using a fake owner that supplies settings and
 * address text and records what it is given. BuildRequest turns these into a character frame for
 * the port and a byte form for the log, then updates the sent count. The cases compare both forms
 * and the order of these calls.
 */
#include <gtest/gtest.h>

#include "FakeOwner.h"
#include "transaction/CommProtocol.h"

namespace zelvan {
namespace {

std::string Bytes(std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); }

TEST(BuildRequest, EncodesWorkedExampleFrames) {
  // The byte form holds one byte for each hex pair, between 7E and 0D, so 17 characters become 10
  // bytes.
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
    FakeOwner owner;
    owner.records.settings.tempSetpoint = 25;
    owner.records.settings.year = 2012;
    owner.records.settings.month = 5;
    owner.records.settings.day = 6;
    owner.records.settings.hour = 7;
    owner.records.settings.minute = 8;
    owner.records.settings.second = 9;
    // Only the leading choice or type byte is seeded. For 0x49, type 82 picks the temperature
    // setpoint, and 25 goes out times ten as 250, 00FA.
    std::copy(c.info.begin(), c.info.end(), owner.records.command.begin());
    CommProtocol(owner, owner).BuildRequest(c.cid2);
    ASSERT_EQ(owner.written.size(), 1u);
    EXPECT_EQ(owner.written[0], c.chars) << +c.cid2;
    ASSERT_EQ(owner.txLines.size(), 1u);
    EXPECT_EQ(owner.txLines[0], c.tx) << +c.cid2;
    EXPECT_EQ(owner.events, (std::vector<std::string>{"Write", "LogTx", "Sent:1"}));
  }
}

TEST(BuildRequest, AddressIsLowByteOfBoxNumber) {
  // The text is read as decimal: 300 is 0x12C and keeps 2C, and -1 becomes FF. Empty text and "0a"
  // give 00.
  const struct { const char* text; const char* adr; } cases[] = {
      {"01", "01"}, {"09", "09"}, {"300", "2C"}, {"-1", "FF"}, {"", "00"}, {"0a", "00"}, {"255", "FF"},
  };
  for (const auto& c : cases) {
    FakeOwner owner;
    owner.addressText = c.text;
    CommProtocol(owner, owner).BuildRequest(0x42);
    const std::string body = std::string("21") + c.adr + "60420000";
    EXPECT_EQ(owner.written.at(0), Frame(body)) << '"' << c.text << '"';
    // Index 2 of the logged bytes follows the start byte and the version.
    EXPECT_EQ(static_cast<uint8_t>(owner.txLines.at(0)[2]), HexPairToByte(c.adr[0], c.adr[1]));
  }
}

TEST(BuildRequest, EveryAttemptCountsOneMoreSent) {
  FakeOwner owner;
  CommProtocol protocol(owner, owner);
  // One protocol object serves all three calls, as the count lives in it.
  for (int i = 0; i < 3; ++i) protocol.BuildRequest(0x42);
  EXPECT_EQ(owner.sentShown, "3");
  EXPECT_EQ(protocol.StatsSnapshot().sentCount, 3u);
  EXPECT_EQ(owner.answeredShown, "");  // untouched by sending
}

}  // namespace
}  // namespace zelvan
