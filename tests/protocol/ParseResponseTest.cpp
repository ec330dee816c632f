/*
 * Calls ParseResponse directly, with no request sent and no wait, to pin down what one call takes
 * from the receive buffer and what it reports. Each call takes at most one complete frame, logs
 * it, checks it, and only for a good one stores the INFO, counts the answer and decodes it. Short
 * input goes straight into the ring buffer; input longer than the buffer is put on the fake's line
 * and flows in while the parser reads. Tests that expect several results keep one protocol object
 * and call it repeatedly.
 */
#include <gtest/gtest.h>

#include "FakeOwner.h"
#include "transaction/CommProtocol.h"
#include "console/TrafficLog.h"

namespace zelvan {
namespace {

const std::string kAnalogAnswer = "~21016000400C00FD0226FFDDFAD7\r";  // worked example, 30 characters

TEST(ParseResponse, AcceptsAnalogAnswerAndDecodesIt) {
  FakeOwner owner;
  owner.Deliver(kAnalogAnswer);
  EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x42), kParseOk);
  EXPECT_EQ(owner.rxLines, std::vector<std::string>{kAnalogAnswer});
  // The order matters: the INFO is stored before decoding, which works on the same records. The 12
  // INFO characters are stored as 6 bytes.
  EXPECT_EQ(owner.events, (std::vector<std::string>{"LogRx:30", "Version:0x21", "Store:6", "Answered:1", "Status:OK",
                                                    "Note:(命令一致)", "Decode:42"}));
  EXPECT_EQ(std::vector<uint8_t>(owner.records.received.begin(), owner.records.received.begin() + 6),
            (std::vector<uint8_t>{0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD}));
  // Temperatures are signed 16-bit values, high byte first: 00FD is 253, and FFDD is 65501 - 65536
  // = -35.
  EXPECT_EQ(owner.records.data.indoorTemp, 253);
  EXPECT_EQ(owner.records.data.outdoorTemp, -35);
  EXPECT_EQ(owner.Rx().Count(), 0);
}

TEST(ParseResponse, RejectsFaultyFramesWithFirstFailingTest) {
  // Frames with two faults fix the order of the tests. Turning version 21 into 20 without a new
  // checksum spoils both, and the version is named. In the last case the digits 2a give 0x4A: 2 x
  // 16 = 32, plus 42 for the lowercase letter, which lies 32 above the A that counts as 10.
  const struct { const char* what; std::string frame; int result; std::string version; } cases[] = {
      {"INFO digit changed", "~21016000400C00FD0226FFDEFAD7\r", kParseBadChecksum, "0x21"},
      {"return code 04", Frame(ResponseBody("00FD0226FFDD", "21", "60", "04")), kParseBadReturnCode, "0x21"},
      {"version 20", Frame(ResponseBody("00FD0226FFDD", "20")), kParseBadVersion, "0x20"},
      {"device type 61", Frame(ResponseBody("00FD0226FFDD", "21", "61")), kParseBadDeviceType, "0x21"},
      {"LENGTH says 12, 10 sent", Frame("21016000400C00FD0226FF"), kParseBadLength, "0x21"},
      {"LENGTH checksum nibble wrong", Frame("21016000000C00FD0226FFDD"), kParseBadLength, "0x21"},
      {"version decides before checksum", "~20016000400C00FD0226FFDDFAD7\r", kParseBadVersion, "0x20"},
      {"return code before device type", Frame(ResponseBody("", "21", "61", "04")), kParseBadReturnCode, "0x21"},
      {"lowercase version digits", Frame("2a016000400C00FD0226FFDD"), kParseBadVersion, "0x4A"},
  };
  for (const auto& c : cases) {
    FakeOwner owner;
    owner.records.received.fill(0xEE);
    owner.Deliver(c.frame);
    EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x42), c.result) << c.what;
    EXPECT_EQ(owner.rxLines, std::vector<std::string>{c.frame}) << c.what;
    // The version is shown even when the frame is then rejected, so a wrong version can be seen.
    EXPECT_EQ(owner.records.info.protocolVersion, c.version) << c.what;
    // A faulty frame writes neither status nor note, unlike an empty buffer, which writes both.
    EXPECT_TRUE(owner.statuses.empty() && owner.notes.empty() && owner.refreshes.empty()) << c.what;
    EXPECT_TRUE(owner.storedCounts.empty()) << c.what;
    EXPECT_EQ(owner.answeredShown, "") << c.what;
    EXPECT_EQ(owner.Rx().Count(), 0) << c.what;  // consumed, not looked at again
  }
}

TEST(ParseResponse, EmptyBufferReportsNoValidData) {
  FakeOwner owner;
  EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x42), kParseNoFrame);
  EXPECT_EQ(owner.events, (std::vector<std::string>{"LogRx:0", "Status:FALSE", "Note:(没有收到有效数据)"}));
}

TEST(ParseResponse, SkipsNoiseBeforeStartByte) {
  FakeOwner owner;
  // The explicit length is needed because the text starts with a NUL, which would otherwise end
  // the string at once.
  owner.Deliver(std::string("\x00\r21~\r", 6));  // noise, then an abandoned start cut by its own EOI
  owner.Deliver("xyz" + kAnalogAnswer);
  CommProtocol protocol(owner, owner);
  // "~\r" is a complete frame of two characters: too short to read.
  EXPECT_EQ(protocol.ParseResponse(0x42), kParseBadLength);
  EXPECT_EQ(owner.rxLines.back(), "~\r");
  EXPECT_EQ(owner.records.info.protocolVersion, "");  // no VER to read
  // The first call stopped at the first EOI and left the rest in the buffer; this one passes over
  // xyz to the SOI.
  EXPECT_EQ(protocol.ParseResponse(0x42), kParseOk);
  EXPECT_EQ(owner.rxLines.back(), kAnalogAnswer);
}

TEST(ParseResponse, ShortCompleteFramesAreRejectedAsBadLength) {
  // Too short and wrong LENGTH share one return number. The events tell them apart: no version is
  // shown here, since the fields are not read. The last frame has 17 characters, one below the
  // minimum of 18.
  for (const std::string frame : {"~\r", "~2101\r", "~210160000000000\r" /* 17 */}) {
    FakeOwner owner;
    owner.Deliver(frame);
    EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x42), kParseBadLength) << frame.size();
    EXPECT_EQ(owner.events, (std::vector<std::string>{"LogRx:" + std::to_string(frame.size())}));
  }
}

TEST(ParseResponse, TwoFramesInBufferYieldOneEach) {
  FakeOwner owner;
  owner.Deliver(Response("00010002FFFF") + Response("00030004FFFE"));
  CommProtocol protocol(owner, owner);
  EXPECT_EQ(protocol.ParseResponse(0x42), kParseOk);
  EXPECT_EQ(owner.records.data.indoorTemp, 1);
  // The first call ended at the first EOI, so the second answer was still waiting. A third call
  // finds nothing.
  EXPECT_EQ(protocol.ParseResponse(0x42), kParseOk);
  EXPECT_EQ(owner.records.data.indoorTemp, 3);
  EXPECT_EQ(owner.records.data.outdoorTemp, -2);
  EXPECT_EQ(protocol.ParseResponse(0x42), kParseNoFrame);
}

TEST(ParseResponse, HalfFrameIsConsumedAndItsRestDiscarded) {
  FakeOwner owner;
  CommProtocol protocol(owner, owner);
  // These 15 characters are taken out although no EOI follows, and they are not kept for the next
  // call. An answer split between two calls is therefore lost, so a caller has to wait for all of
  // it before parsing.
  owner.Deliver(kAnalogAnswer.substr(0, 15));
  EXPECT_EQ(protocol.ParseResponse(0x42), kParseNoFrame);
  EXPECT_EQ(owner.statuses, std::vector<std::string>{"FALSE"});
  EXPECT_EQ(owner.Rx().Count(), 0);
  owner.Deliver(kAnalogAnswer.substr(15));  // no SOI in the rest
  EXPECT_EQ(protocol.ParseResponse(0x42), kParseNoFrame);
  EXPECT_EQ(owner.Rx().Count(), 0);
  EXPECT_EQ(owner.rxLines, (std::vector<std::string>{"", ""}));
}

TEST(ParseResponse, StartByteInsideFrameIsOrdinaryCharacter) {
  FakeOwner owner;
  // After VER 21 the two tildes fill the address place, CID1 reads 21 and RTN reads 01. Device
  // type and checksum do not match either, so the result also shows that the return code is tested
  // before both.
  owner.Deliver("~21~" + kAnalogAnswer);  // one frame from the first "~" to the EOI
  // Its fields are read from the first "~": RTN falls on "60".
  EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x42), kParseBadReturnCode);
  EXPECT_EQ(owner.rxLines.at(0), "~21~" + kAnalogAnswer);
}

TEST(ParseResponse, OverlongFrameIsAbandonedAndNextFrameFound) {
  FakeOwner owner;
  // 1200 characters with no EOI, a "~" among them, then a valid answer;
  // more than the ring buffer holds, so it arrives while parsing.
  std::string junk(1200, 'A');
  // This tilde must not be tried again as a start once the frame is abandoned at 1000 characters.
  // From it to the end of the junk are 700 characters, and with the answer's 30 they would pass as
  // one frame of 730, hiding the valid answer.
  junk[500] = '~';
  owner.line = "~" + junk + kAnalogAnswer;
  EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x42), kParseOk);
  EXPECT_EQ(owner.rxLines, std::vector<std::string>{kAnalogAnswer});
  EXPECT_EQ(owner.records.data.indoorTemp, 253);
}

TEST(ParseResponse, FrameFillingCollectionBufferExactlyIsComplete) {
  FakeOwner owner;
  std::string info(982, 'z');  // 18 + 982 = 1000 characters
  // The letters change from place to place, so a copy that starts at the wrong character shows up
  // in the comparison.
  for (size_t i = 0; i < info.size(); ++i) info[i] = static_cast<char>('a' + i % 26);
  const std::string frame = Response(info);
  ASSERT_EQ(frame.size(), 1000u);
  owner.line = frame;
  EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x51), kParseOk);
  EXPECT_EQ(owner.storedCounts, std::vector<int>{100});  // only what ReceivedInfo holds
  EXPECT_EQ(std::string(owner.records.received.begin(), owner.records.received.end()), info.substr(0, 100));

  // Its EOI is character 1001, so the frame is given up just before the end and the EOI alone is
  // noise.
  FakeOwner longer;  // one character more: no EOI within the buffer
  longer.line = Response(info + "a");
  EXPECT_EQ(CommProtocol(longer, longer).ParseResponse(0x51), kParseNoFrame);
}

TEST(ParseResponse, LargeHexInfoStoresOnlyFirstHundredBytes) {
  std::string info;
  // The last two of four digits give one byte, 7 becoming 07. Each byte equals its index, so a
  // lost or shifted byte would show. The 120 bytes make 240 characters, yet the frame is accepted
  // and only the storing is cut.
  for (int i = 0; i < 120; ++i) info += Hex4(static_cast<unsigned>(i)).substr(2);
  FakeOwner owner;
  owner.line = Response(info);
  EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x42), kParseOk);
  EXPECT_EQ(owner.storedCounts, std::vector<int>{100});
  for (int i = 0; i < 100; ++i) EXPECT_EQ(owner.records.received[static_cast<size_t>(i)], i);
}

TEST(ParseResponse, ChecksumCoversTailOfLongFrame) {
  std::string info(400, '0');
  FakeOwner owner;
  std::string frame = Response(info);
  // INFO runs from index 13 to 412, so this changes one data character and leaves the header and
  // LENGTH right. The sum is off by one, which only a sum over the whole frame notices.
  frame[300] = '1';  // beyond the first 255 characters summed
  owner.line = frame;
  EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x42), kParseBadChecksum);
}

TEST(ParseResponse, ManufacturerAnswerIsCopiedRaw) {
  // The count of 10 keeps the NUL padding in the string. The tilde in the name checks that an SOI
  // character inside INFO does not start a new frame.
  const std::string info = std::string("ABCD\0\0\0\0\0\0", 10) + "V1.2" + "maker of zelvan~air ";
  ASSERT_EQ(info.size(), 34u);
  FakeOwner owner;
  owner.Deliver(Response(info));
  // 18 characters around the 34 of INFO make 52, all held by the ring buffer before parsing
  // starts.
  EXPECT_EQ(owner.Rx().Count(), 52);
  EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(0x51), kParseOk);
  EXPECT_EQ(owner.storedCounts, std::vector<int>{34});
  EXPECT_EQ(std::string(owner.records.received.begin(), owner.records.received.begin() + 34), info);
  // The version is read from bytes 10 to 13 and the name from the 20 bytes after them, trailing
  // space included.
  EXPECT_EQ(owner.records.info.softwareVersion, "V1.2");
  EXPECT_EQ(owner.records.info.manufacturerName, "maker of zelvan~air ");
}

TEST(ParseResponse, RequestCodeDecidesHowInfoIsRead) {
  // The same text 00FD is stored as four characters for 0x51 and as two bytes for 0x42. Four
  // characters are accepted for 0x42 although its usual answer has 12, as the owner is not in fast
  // mode.
  const struct { uint8_t cid2; std::string info; std::vector<uint8_t> stored; } cases[] = {
      {0x51, "00FD", {'0', '0', 'F', 'D'}},
      {0x42, "00FD", {0x00, 0xFD}},
      {0x43, "01F", {0x01}},  // an odd INFO character is not read
      {0x4F, "", {}},
  };
  for (const auto& c : cases) {
    FakeOwner owner;
    owner.Deliver(Response(c.info));
    EXPECT_EQ(CommProtocol(owner, owner).ParseResponse(c.cid2), kParseOk) << +c.cid2;
    const auto n = static_cast<long>(c.stored.size());
    // An empty INFO still reaches StoreReceived, with a count of 0.
    EXPECT_EQ(owner.storedCounts, std::vector<int>{static_cast<int>(n)});
    EXPECT_EQ(std::vector<uint8_t>(owner.records.received.begin(), owner.records.received.begin() + n), c.stored);
  }
}

}  // namespace
}  // namespace zelvan
