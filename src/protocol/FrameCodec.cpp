#include "protocol/FrameCodec.h"

#include <algorithm>

namespace zelvan {

namespace {

uint8_t HexDigit(uint8_t nibble) {
  // 0x37 is 'A' less 10, so nibble 10 gives 0x41.
  return static_cast<uint8_t>(nibble <= 9 ? 0x30 + nibble : 0x37 + nibble);
}

// Any character reads as some value: the device's text is never rejected
// here, only by the checksum and length tests.
int HexValue(uint8_t c) { return c <= 0x39 ? c - 0x30 : c - 0x37; }

uint8_t PairAt(const uint8_t* chars, int at) { return HexPairToByte(chars[at], chars[at + 1]); }

uint16_t WordAt(const uint8_t* chars, int at) {
  return static_cast<uint16_t>(PairAt(chars, at) << 8 | PairAt(chars, at + 2));
}

void PutPair(std::vector<uint8_t>& chars, uint8_t b) {
  const uint16_t pair = ByteToHexPair(b);
  chars.push_back(static_cast<uint8_t>(pair >> 8));
  chars.push_back(static_cast<uint8_t>(pair & 0xFF));
}

}  // namespace

uint16_t ByteToHexPair(uint8_t b) {
  return static_cast<uint16_t>(HexDigit(b >> 4) << 8 | HexDigit(b & 0x0F));
}

uint8_t HexPairToByte(uint8_t high, uint8_t low) {
  // The mask holds stray digits to one byte: 'a' reads as 42, so the pair a0 makes 672 and is kept
  // as 0xA0.
  return static_cast<uint8_t>((HexValue(high) * 16 + HexValue(low)) & 0xFF);
}

// The top nibble makes all four digits add up to a multiple of 16: LENID 0x012 sums to 3, so 13
// goes on top and gives 0xD012.
uint32_t MakeLength(uint32_t lenid) {
  const uint32_t sum = (lenid & 0x0F) + ((lenid >> 4) & 0x0F) + ((lenid >> 8) & 0x0F);
  const uint32_t lchksum = (0u - sum) & 0x0F;
  return lchksum * 4096 + lenid;
}

uint32_t Checksum(const uint8_t* chars, uint8_t count) {
  uint32_t sum = 0;
  for (int i = 0; i < count; ++i) sum += chars[i];
  return 0u - sum;
}

// The 8-bit count of Checksum() would leave the tail of a frame over 260
// characters unchecked and let a corrupted one through; below that both
// agree.
uint16_t FrameChecksum(const uint8_t* chars, int count) {
  uint32_t sum = 0;
  for (int i = 0; i < count; ++i) sum += chars[i];
  return static_cast<uint16_t>(0u - sum);
}

int WaitTimeMs(int baudRate) {
  constexpr int kMinimumMs = 500;
  if (baudRate <= 0) return kMinimumMs;
  // At 1200 baud this is 1250 ms; from 3000 baud up the minimum applies.
  const int quotient = 1500000 / baudRate;
  return quotient <= kMinimumMs ? kMinimumMs : quotient;
}

EncodedRequest EncodeRequest(uint8_t address, uint8_t cid2, const uint8_t* info, int infoCount) {
  const int n = info == nullptr ? 0 : std::clamp(infoCount, 0, kMaxRequestInfo);
  const uint32_t length = MakeLength(static_cast<uint32_t>(2 * n));
  EncodedRequest r;
  r.bytes = {kSoi, kProtocolVersion, address, kDeviceType, cid2, static_cast<uint8_t>(length >> 8),
             static_cast<uint8_t>(length & 0xFF)};
  r.bytes.insert(r.bytes.end(), info, info + n);
  r.chars.push_back(kSoi);
  for (size_t i = 1; i < r.bytes.size(); ++i) PutPair(r.chars, r.bytes[i]);
  // Taken before the checksum's own characters are appended, and without SOI; CheckFrame sums the
  // same span.
  const uint16_t checksum = FrameChecksum(r.chars.data() + 1, static_cast<int>(r.chars.size()) - 1);
  for (uint8_t b : {static_cast<uint8_t>(checksum >> 8), static_cast<uint8_t>(checksum & 0xFF)}) {
    r.bytes.push_back(b);
    PutPair(r.chars, b);
  }
  r.bytes.push_back(kEoi);
  r.chars.push_back(kEoi);
  return r;
}

namespace {

// The fields in the console's order; a request has CID2 where an answer
// has RTN, which is then not checked.
FrameCheck CheckFields(const uint8_t* frame, int length, bool answer) {
  FrameCheck c;
  // Too short to hold its own fields: nothing in it can be read.
  if (frame == nullptr || length < kMinFrameLength) return c;
  const int p = length - 1;  // position of EOI
  c.hasVersion = true;
  c.version = PairAt(frame, 1);
  c.returnCode = PairAt(frame, 7);
  const uint16_t lengthField = WordAt(frame, 9);
  if (c.version != kProtocolVersion) {
    c.result = ParseResult::kBadVersion;
  } else if (answer && c.returnCode != 0x00) {
    c.result = ParseResult::kBadReturnCode;
  } else if (PairAt(frame, 5) != kDeviceType) {
    c.result = ParseResult::kBadDeviceType;
  } else if (FrameChecksum(frame + 1, p - 5) != WordAt(frame, p - 4)) {
    c.result = ParseResult::kBadChecksum;
  } else if (MakeLength(static_cast<uint32_t>(p - 17)) != lengthField) {
    c.result = ParseResult::kBadLength;
  } else {
    c.result = ParseResult::kOk;
    c.lenid = lengthField & 0x0FFF;
  }
  return c;
}

}  // namespace

FrameCheck CheckFrame(const uint8_t* frame, int length) { return CheckFields(frame, length, true); }

bool CarriesCommand(const uint8_t* frame, int length) {
  return frame != nullptr && length >= kMinFrameLength && PairAt(frame, 7) >= kLowestCommandCode;
}

FrameCheck CheckRequestFrame(const uint8_t* frame, int length) { return CheckFields(frame, length, false); }

const char* VersionText(uint8_t version, char (&text)[5]) {
  const uint16_t pair = ByteToHexPair(version);
  text[0] = '0';
  text[1] = 'x';
  text[2] = static_cast<char>(pair >> 8);
  text[3] = static_cast<char>(pair & 0xFF);
  text[4] = '\0';
  return text;
}

int InfoBytes(const uint8_t* frame, int lenid, uint8_t cid2, uint8_t* out, int room) {
  const uint8_t* info = frame + 13;
  if (cid2 == 0x51) {  // this answer's INFO is text, taken as it is
    const int n = std::min(lenid, room);
    std::copy(info, info + n, out);
    return n;
  }
  // An odd last character is dropped, and out is left as it was from n on.
  const int n = std::min(lenid / 2, room);
  for (int i = 0; i < n; ++i) out[i] = PairAt(info, 2 * i);
  return n;
}

}  // namespace zelvan
