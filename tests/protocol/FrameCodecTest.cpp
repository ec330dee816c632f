/*
 * Checks the framing functions on their own, with no transaction or clock. Requests are compared
 * with literal wire strings, while answers are mostly built by the test frame helpers and then
 * spoiled in one field. The scanner is fed one character at a time, as a stream would arrive, and
 * must find the frames that CheckFrame and InfoBytes then read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestLine.h"
#include "protocol/FrameCodec.h"
#include "protocol/FrameScanner.h"

namespace zelvan {
namespace {

const uint8_t* Chars(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(EncodeRequest, GivesTheWireCharactersAndTheByteValues) {
  // LENGTH counts INFO characters, not bytes: the single byte 0x10 travels as two characters,
  // giving E002, where the nibbles 14 + 2 make 16.
  const struct { uint8_t address, cid2; std::vector<uint8_t> info; std::string chars; } cases[] = {
      {0x01, 0x42, {}, "~210160420000FDB0\r"},
      {0x01, 0x45, {0x10}, "~21016045E00210FD35\r"},
      {0x01, 0x49, {0x82, 0x00, 0xFA}, "~21016049A0068200FAFC41\r"},
      {0xFF, 0x50, {}, "~21FF60500000FD86\r"},
  };
  for (const auto& c : cases) {
    const EncodedRequest r = EncodeRequest(c.address, c.cid2, c.info.data(), static_cast<int>(c.info.size()));
    EXPECT_EQ(std::string(r.chars.begin(), r.chars.end()), c.chars) << +c.cid2;
    // One byte value per hex pair, SOI and EOI as they are.
    EXPECT_EQ(r.bytes.size(), (r.chars.size() - 2) / 2 + 2) << +c.cid2;
    // Byte 0 is SOI and byte 1 is VER, so the address is byte 2.
    EXPECT_EQ(r.bytes[2], c.address);
  }
}

// A count above the room is cut to what the buffer holds. A negative count, or a null pointer with
// any count, gives a request without INFO, which is 18 characters.
TEST(EncodeRequest, ClampsTheInfoCountToTheRequestBuffer) {
  const std::vector<uint8_t> info(100, 0x11);
  EXPECT_EQ(EncodeRequest(1, 0x42, info.data(), 100).chars.size(), static_cast<size_t>(kRequestBufferSize));
  EXPECT_EQ(EncodeRequest(1, 0x42, info.data(), -5).chars.size(), 18u);
  EXPECT_EQ(EncodeRequest(1, 0x42, nullptr, 7).chars.size(), 18u);
}

TEST(CheckFrame, NamesTheFirstFieldThatIsWrong) {
  // The length case has a correct checksum and a valid LENGTH nibble, but E002 announces 2 INFO
  // characters where 4 follow. The last case has 10 characters, fewer than the 18 of an empty
  // answer.
  const struct { std::string frame; ParseResult result; } cases[] = {
      {Response("0102"), ParseResult::kOk},
      {Frame(ResponseBody("", "20")), ParseResult::kBadVersion},
      {Frame(ResponseBody("", "21", "60", "04")), ParseResult::kBadReturnCode},
      {Frame(ResponseBody("", "21", "61")), ParseResult::kBadDeviceType},
      {"~2101600000000000\r", ParseResult::kBadChecksum},
      {Frame("21016000E0020102"), ParseResult::kBadLength},
      {"~21016000\r", ParseResult::kTooShort},
  };
  for (const auto& c : cases) {
    const FrameCheck check = CheckFrame(Chars(c.frame), static_cast<int>(c.frame.size()));
    EXPECT_EQ(check.result, c.result) << c.frame;
    // The version is reported for rejected frames too, as long as the frame is long enough to be
    // read.
    EXPECT_EQ(check.hasVersion, c.result != ParseResult::kTooShort) << c.frame;
  }
  const std::string ok = Response("0102");
  // The length is in characters, so two data bytes give 4.
  EXPECT_EQ(CheckFrame(Chars(ok), static_cast<int>(ok.size())).lenid, 4);
}

TEST(InfoBytes, DecodesPairsButKeepsMakerTextAsItCame) {
  const std::string frame = Response("4142");
  uint8_t out[4] = {};
  ASSERT_EQ(InfoBytes(Chars(frame), 4, 0x42, out, 4), 2);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(out[1], 0x42);
  // For 0x51 each character fills one output byte, so room for 3 yields 3 characters. For 0x42 the
  // same INFO gave one byte per pair.
  ASSERT_EQ(InfoBytes(Chars(frame), 4, 0x51, out, 3), 3);  // held to the room given
  EXPECT_EQ(std::string(out, out + 3), "414");
}

// The frames the scanner finds in a stream, each with the bytes it took.
std::vector<std::string> Scan(const std::string& stream) {
  FrameScanner scanner;
  std::vector<std::string> found;
  for (char c : stream) {
    // Push returns true on the character that completes a frame, and the frame is copied out
    // before the next push.
    if (scanner.Push(static_cast<uint8_t>(c)))
      found.emplace_back(reinterpret_cast<const char*>(scanner.Frame()), static_cast<size_t>(scanner.Length()));
  }
  return found;
}

TEST(FrameScanner, FindsFramesFromSoiToEoiWhateverSurroundsThem) {
  // With SOI and EOI this makes exactly 1000 characters. One more A fills the 1000 without an end,
  // so the EOI after it falls outside any frame and the scanner goes on to the next SOI.
  const std::string longBody(998, 'A');
  const struct { std::string stream; std::vector<std::string> frames; } cases[] = {
      {"~AB\r", {"~AB\r"}},
      {"noise\r~AB\r", {"~AB\r"}},
      {"~AB\r~CD\r", {"~AB\r", "~CD\r"}},
      {"~A~B\r", {"~A~B\r"}},  // a second SOI inside a frame is a character of it
      {"~AB", {}},
      {"~" + longBody + "\r", {"~" + longBody + "\r"}},  // 1000 characters: the most a frame holds
      {"~" + longBody + "A\r~CD\r", {"~CD\r"}},          // no end within 1000: abandoned
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.stream), c.frames) << c.stream.substr(0, 20);
}

TEST(FrameScanner, ResetDropsAFrameCutShort) {
  FrameScanner scanner;
  for (char c : std::string("~AB")) scanner.Push(static_cast<uint8_t>(c));
  // Without the reset, the next characters would complete ~ABCD as one frame. After it they are
  // noise, because no SOI has come.
  scanner.Reset();
  for (char c : std::string("CD\r")) EXPECT_FALSE(scanner.Push(static_cast<uint8_t>(c)));
}

}  // namespace
}  // namespace zelvan
