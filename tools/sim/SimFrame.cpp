/*
 * Turns the characters of a request into a Request and builds the frames that answer one. Parsing
 * tests size and end marks, then the digits, then the checksum, and decodes fields once those
 * hold. Both kinds of answer share Begin for the header and Finish for the closing fields, so they
 * differ just in how INFO is written. No state is kept between calls.
 */
#include "tools/sim/SimFrame.h"

#include "protocol/FrameCodec.h"

namespace zelvan::sim {

namespace {

void AppendHex(std::string& out, uint8_t b) {
  const uint16_t pair = ByteToHexPair(b);
  out.push_back(static_cast<char>(pair >> 8));
  out.push_back(static_cast<char>(pair & 0xFF));
}

uint8_t PairAt(std::string_view s, size_t pos) {
  return HexPairToByte(static_cast<uint8_t>(s[pos]), static_cast<uint8_t>(s[pos + 1]));
}

// SOI, header, LENGTH for `infoChars` characters; INFO is appended by the
// caller, then Finish adds CHKSUM and EOI.
std::string Begin(uint8_t adr, uint8_t rtn, size_t infoChars) {
  std::string f(1, static_cast<char>(kSoi));
  AppendHex(f, kProtocolVersion);
  AppendHex(f, adr);
  AppendHex(f, kDeviceType);
  AppendHex(f, rtn);
  const uint32_t length = MakeLength(static_cast<uint32_t>(infoChars));
  AppendHex(f, static_cast<uint8_t>(length >> 8));
  AppendHex(f, static_cast<uint8_t>(length));
  return f;
}

// SOI is not summed. The count goes to Checksum in 8 bits, so header and INFO together must stay
// within 255 characters.
std::string Finish(std::string f) {
  const auto* chars = reinterpret_cast<const uint8_t*>(f.data() + 1);
  const uint32_t sum = Checksum(chars, static_cast<uint8_t>(f.size() - 1));
  AppendHex(f, static_cast<uint8_t>(sum >> 8));
  AppendHex(f, static_cast<uint8_t>(sum));
  f.push_back(static_cast<char>(kEoi));
  return f;
}

}  // namespace

bool SimFrame::IsUpperHex(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Leaves out untouched unless it returns kOk. A LENGTH that does not match still gives kOk, with
// lengthOk false.
FrameCheck SimFrame::ParseRequest(std::string_view frame, Request& out) {
  const size_t n = frame.size();
  if (n > kMaxRequestChars) return FrameCheck::kTooLong;
  if (n < kMinFrameChars || static_cast<uint8_t>(frame[0]) != kSoi ||
      static_cast<uint8_t>(frame[n - 1]) != kEoi) {
    return FrameCheck::kTooShort;
  }
  for (size_t i = 1; i + 1 < n; ++i) {
    if (!IsUpperHex(static_cast<uint8_t>(frame[i]))) return FrameCheck::kNotHex;
  }
  const auto* chars = reinterpret_cast<const uint8_t*>(frame.data() + 1);
  // SOI, the four CHKSUM digits and EOI are not summed, six in all: an 18-character frame sums 12.
  const uint16_t sum = static_cast<uint16_t>(Checksum(chars, static_cast<uint8_t>(n - 6)));
  const uint16_t received = static_cast<uint16_t>(PairAt(frame, n - 5) << 8 | PairAt(frame, n - 3));
  if (sum != received) return FrameCheck::kBadChecksum;

  out = Request{};
  out.ver = PairAt(frame, 1);
  out.adr = PairAt(frame, 3);
  out.cid1 = PairAt(frame, 5);
  out.cid2 = PairAt(frame, 7);
  const uint32_t lengthField = static_cast<uint32_t>(PairAt(frame, 9) << 8 | PairAt(frame, 11));
  const size_t infoChars = n - kMinFrameChars;
  out.lengthOk = infoChars % 2 == 0 && MakeLength(static_cast<uint32_t>(infoChars)) == lengthField;
  // An odd INFO count has already failed lengthOk, and its last character is not decoded: 3
  // characters give one byte.
  for (size_t i = 0; i + 1 < infoChars; i += 2) out.info.push_back(PairAt(frame, 13 + i));
  return FrameCheck::kOk;
}

std::string SimFrame::BuildAnswer(uint8_t adr, uint8_t rtn, const std::vector<uint8_t>& info) {
  std::string f = Begin(adr, rtn, info.size() * 2);
  for (uint8_t b : info) AppendHex(f, b);
  return Finish(std::move(f));
}

std::string SimFrame::BuildRawAnswer(uint8_t adr, uint8_t rtn, std::string_view chars) {
  std::string f = Begin(adr, rtn, chars.size());
  f.append(chars);
  return Finish(std::move(f));
}

}  // namespace zelvan::sim
