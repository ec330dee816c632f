#include <gtest/gtest.h>

#include "support/TestLine.h"

namespace zelvan {
namespace {

const std::string kAnalogAnswer = "~21016000400C00FD0226FFDDFAD7\r";  // worked example, 30 characters

// The frame's Rx line as the receive log shows it: its characters in hex.
std::string RxLine(const std::string& frame) {
  std::string line = "Rx:";
  for (unsigned char c : frame) {
    static constexpr char kDigits[] = "0123456789abcdef";
    line += kDigits[c >> 4];
    line += kDigits[c & 15];
    line += ' ';
  }
  return line + "(14:03:27)";
}

std::vector<std::string> RxLines(const TestLine& t) {
  std::vector<std::string> out;
  for (const std::string& line : t.view.receive.Lines()) {
    if (line.rfind("Rx:", 0) == 0) out.push_back(line);
  }
  return out;
}

TEST(ParseResponse, AcceptsAnalogAnswerAndDecodesIt) {
  TestLine t;
  t.Build(0x42);
  t.link.Deliver(kAnalogAnswer);
  EXPECT_EQ(t.Parse(0x42), kParseOk);
  EXPECT_EQ(t.view.receive.Lines(), (std::vector<std::string>{RxLine(kAnalogAnswer), "(命令一致)"}));
  EXPECT_EQ(t.view.State().answered, "1");
  EXPECT_EQ(t.view.State().statuses, std::vector<std::string>{"OK"});
  EXPECT_EQ(t.records.decoded, std::vector<uint8_t>{0x42});
  const DeviceRecords r = t.Records();
  EXPECT_EQ(r.info.protocolVersion, "0x21");
  EXPECT_EQ(std::vector<uint8_t>(r.received.begin(), r.received.begin() + 6),
            (std::vector<uint8_t>{0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD}));
  EXPECT_EQ(r.data.indoorTemp, 253);
  EXPECT_EQ(r.data.outdoorTemp, -35);
  EXPECT_EQ(t.link.Rx().Count(), 0);
}

TEST(ParseResponse, RejectsFaultyFramesWithFirstFailingTest) {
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
    TestLine t;
    t.Edit([](DeviceRecords& r) { r.received.fill(0xEE); });
    t.link.Deliver(c.frame);
    EXPECT_EQ(t.Parse(0x42), c.result) << c.what;
    EXPECT_EQ(t.view.receive.Lines(), std::vector<std::string>{RxLine(c.frame)}) << c.what;  // no note
    EXPECT_EQ(t.Records().info.protocolVersion, c.version) << c.what;
    EXPECT_TRUE(t.view.State().statuses.empty() && t.view.State().refreshes.empty()) << c.what;
    EXPECT_EQ(t.Records().received[0], 0xEE) << c.what;  // nothing stored
    EXPECT_TRUE(t.records.decoded.empty()) << c.what;
    EXPECT_EQ(t.view.State().answered, "") << c.what;
    EXPECT_EQ(t.link.Rx().Count(), 0) << c.what;  // consumed, not looked at again
  }
}

TEST(ParseResponse, EmptyBufferReportsNoValidData) {
  TestLine t;
  EXPECT_EQ(t.Parse(0x42), kParseNoFrame);
  EXPECT_EQ(t.view.receive.Lines(), (std::vector<std::string>{"Rx:(14:03:27)", "(没有收到有效数据)"}));
  EXPECT_EQ(t.view.State().statuses, std::vector<std::string>{"FALSE"});
}

TEST(ParseResponse, SkipsNoiseBeforeStartByte) {
  TestLine t;
  t.link.Deliver(std::string("\x00\r21~\r", 6));  // noise, then an abandoned start cut by its own EOI
  t.link.Deliver("xyz" + kAnalogAnswer);
  // "~\r" is a complete frame of two characters: too short to read.
  EXPECT_EQ(t.Parse(0x42), kParseBadLength);
  EXPECT_EQ(RxLines(t).back(), RxLine("~\r"));
  EXPECT_EQ(t.Records().info.protocolVersion, "");  // no VER to read
  EXPECT_EQ(t.Parse(0x42), kParseOk);
  EXPECT_EQ(RxLines(t).back(), RxLine(kAnalogAnswer));
}

TEST(ParseResponse, ShortCompleteFramesAreRejectedAsBadLength) {
  for (const std::string frame : {"~\r", "~2101\r", "~210160000000000\r" /* 17 */}) {
    TestLine t;
    t.link.Deliver(frame);
    EXPECT_EQ(t.Parse(0x42), kParseBadLength) << frame.size();
    EXPECT_EQ(t.view.receive.Lines(), std::vector<std::string>{RxLine(frame)});
    EXPECT_TRUE(t.view.State().statuses.empty());
  }
}

TEST(ParseResponse, TwoFramesInBufferYieldOneEach) {
  TestLine t;
  t.link.Deliver(Response("00010002FFFF") + Response("00030004FFFE"));
  EXPECT_EQ(t.Parse(0x42), kParseOk);
  EXPECT_EQ(t.Records().data.indoorTemp, 1);
  EXPECT_EQ(t.Parse(0x42), kParseOk);
  EXPECT_EQ(t.Records().data.indoorTemp, 3);
  EXPECT_EQ(t.Records().data.outdoorTemp, -2);
  EXPECT_EQ(t.Parse(0x42), kParseNoFrame);
}

TEST(ParseResponse, HalfFrameIsConsumedAndItsRestDiscarded) {
  TestLine t;
  t.link.Deliver(kAnalogAnswer.substr(0, 15));
  EXPECT_EQ(t.Parse(0x42), kParseNoFrame);
  EXPECT_EQ(t.view.State().statuses, std::vector<std::string>{"FALSE"});
  EXPECT_EQ(t.link.Rx().Count(), 0);
  t.link.Deliver(kAnalogAnswer.substr(15));  // no SOI in the rest
  EXPECT_EQ(t.Parse(0x42), kParseNoFrame);
  EXPECT_EQ(t.link.Rx().Count(), 0);
  EXPECT_EQ(RxLines(t), (std::vector<std::string>{"Rx:(14:03:27)", "Rx:(14:03:27)"}));
}

TEST(ParseResponse, StartByteInsideFrameIsOrdinaryCharacter) {
  TestLine t;
  t.link.Deliver("~21~" + kAnalogAnswer);  // one frame from the first "~" to the EOI
  // Its fields are read from the first "~": RTN falls on "60".
  EXPECT_EQ(t.Parse(0x42), kParseBadReturnCode);
  EXPECT_EQ(RxLines(t).at(0), RxLine("~21~" + kAnalogAnswer));
}

TEST(ParseResponse, OverlongFrameIsAbandonedAndNextFrameFound) {
  TestLine t;
  // 1200 characters with no EOI, a "~" among them, then a valid answer;
  // more than the ring buffer holds, so it arrives while parsing.
  std::string junk(1200, 'A');
  junk[500] = '~';
  t.link.line = "~" + junk + kAnalogAnswer;
  EXPECT_EQ(t.Parse(0x42), kParseOk);
  EXPECT_EQ(RxLines(t), std::vector<std::string>{RxLine(kAnalogAnswer)});
  EXPECT_EQ(t.Records().data.indoorTemp, 253);
}

TEST(ParseResponse, FrameFillingCollectionBufferExactlyIsComplete) {
  TestLine t;
  std::string info(982, 'z');  // 18 + 982 = 1000 characters
  for (size_t i = 0; i < info.size(); ++i) info[i] = static_cast<char>('a' + i % 26);
  const std::string frame = Response(info);
  ASSERT_EQ(frame.size(), 1000u);
  t.link.line = frame;
  EXPECT_EQ(t.Parse(0x51), kParseOk);
  // Only what ReceivedInfo holds.
  const DeviceRecords r = t.Records();
  EXPECT_EQ(std::string(r.received.begin(), r.received.end()), info.substr(0, 100));

  TestLine longer;  // one character more: no EOI within the buffer
  longer.link.line = Response(info + "a");
  EXPECT_EQ(longer.Parse(0x51), kParseNoFrame);
}

TEST(ParseResponse, LargeHexInfoStoresOnlyFirstHundredBytes) {
  std::string info;
  for (int i = 0; i < 120; ++i) info += Hex4(static_cast<unsigned>(i)).substr(2);
  TestLine t;
  t.link.line = Response(info);
  EXPECT_EQ(t.Parse(0x42), kParseOk);
  const DeviceRecords r = t.Records();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.received[static_cast<size_t>(i)], i);
}

TEST(ParseResponse, ChecksumCoversTailOfLongFrame) {
  std::string info(400, '0');
  TestLine t;
  std::string frame = Response(info);
  frame[300] = '1';  // beyond the first 255 characters summed
  t.link.line = frame;
  EXPECT_EQ(t.Parse(0x42), kParseBadChecksum);
}

// The unit answers first with 80 bytes of 0xEE (a frame the test line holds
// whole), so what a later answer leaves of the older bytes can be seen: a
// unit heard first starts from nothing.
void HearFirstFilled(TestLine& t) {
  t.link.Deliver(Response(std::string(2 * 80, 'E')));
  ASSERT_EQ(t.Parse(0x42), kParseOk);
  ASSERT_EQ(t.Records().received[79], 0xEE);
}

TEST(ParseResponse, ManufacturerAnswerIsCopiedRaw) {
  const std::string info = std::string("ABCD\0\0\0\0\0\0", 10) + "V1.2" + "maker of zelvan~air ";
  ASSERT_EQ(info.size(), 34u);
  TestLine t;
  HearFirstFilled(t);
  t.link.Deliver(Response(info));
  EXPECT_EQ(t.link.Rx().Count(), 52);
  EXPECT_EQ(t.Parse(0x51), kParseOk);
  const DeviceRecords r = t.Records();
  EXPECT_EQ(std::string(r.received.begin(), r.received.begin() + 34), info);
  EXPECT_EQ(r.received[34], 0xEE);  // 34 bytes stored, the older ones after them kept
  EXPECT_EQ(r.info.softwareVersion, "V1.2");
  EXPECT_EQ(r.info.manufacturerName, "maker of zelvan~air ");
}

TEST(ParseResponse, RequestCodeDecidesHowInfoIsRead) {
  const struct { uint8_t cid2; std::string info; std::vector<uint8_t> stored; } cases[] = {
      {0x51, "00FD", {'0', '0', 'F', 'D'}},
      {0x42, "00FD", {0x00, 0xFD}},
      {0x43, "01F", {0x01}},  // an odd INFO character is not read
      {0x4F, "", {}},
  };
  for (const auto& c : cases) {
    TestLine t;
    HearFirstFilled(t);
    t.link.Deliver(Response(c.info));
    EXPECT_EQ(t.Parse(c.cid2), kParseOk) << +c.cid2;
    const auto n = static_cast<long>(c.stored.size());
    const DeviceRecords r = t.Records();
    EXPECT_EQ(std::vector<uint8_t>(r.received.begin(), r.received.begin() + n), c.stored);
    EXPECT_EQ(r.received[static_cast<size_t>(n)], 0xEE) << +c.cid2;  // no more stored
  }
}

}  // namespace
}  // namespace zelvan
