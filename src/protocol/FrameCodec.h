// The frame format, with no port, log or records: requests encoded from
// their fields, received frames checked field by field. Bytes in, values out.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/ParseResult.h"

namespace zelvan {

inline constexpr uint8_t kSoi = 0x7E;
inline constexpr uint8_t kEoi = 0x0D;
inline constexpr uint8_t kProtocolVersion = 0x21;
inline constexpr uint8_t kDeviceType = 0x60;
inline constexpr int kRequestBufferSize = 60;
inline constexpr int kCollectBufferSize = 1000;
inline constexpr int kMinFrameLength = 18;  // a frame with no INFO
inline constexpr int kMaxRequestInfo = (kRequestBufferSize - kMinFrameLength) / 2;

// Uppercase on the wire; any character reads as some value.
uint16_t ByteToHexPair(uint8_t b);
uint8_t HexPairToByte(uint8_t high, uint8_t low);
// LENGTH: the 12-bit LENID with its checksum nibble on top.
uint32_t MakeLength(uint32_t lenid);
// Two's complement of the sum of `count` characters (an 8-bit count).
uint32_t Checksum(const uint8_t* chars, uint8_t count);
// The same over any number of characters, as frames are checked.
uint16_t FrameChecksum(const uint8_t* chars, int count);
// The fixed wait for an answer: max(1500000 / baud, 500) ms; a
// non-positive rate gives 500.
int WaitTimeMs(int baudRate);

struct EncodedRequest {
  std::vector<uint8_t> chars;  // as written, SOI to EOI
  std::vector<uint8_t> bytes;  // the same frame as byte values (the send log's form)
};
// A request for `cid2` at `address` carrying `infoCount` INFO bytes
// (clamped to 0..kMaxRequestInfo).
EncodedRequest EncodeRequest(uint8_t address, uint8_t cid2, const uint8_t* info, int infoCount);

// What the fields of a complete frame (SOI to EOI) say.
struct FrameCheck {
  ParseResult result = ParseResult::kTooShort;
  bool hasVersion = false;  // long enough to read VER
  uint8_t version = 0;
  uint8_t returnCode = 0;
  int lenid = 0;            // INFO characters, when valid
};
// Checks in the console's order: length, version, return code, device
// type, checksum, LENGTH.
FrameCheck CheckFrame(const uint8_t* frame, int length);
// A listener's view of a frame another master sent: a request carries a
// command code (CID2, 0x40 and above) where an answer carries RTN (0x00
// and the few error codes below it).
inline constexpr uint8_t kLowestCommandCode = 0x40;
bool CarriesCommand(const uint8_t* frame, int length);
// A request's fields, in the answer's order without RTN: length, version,
// device type, checksum, LENGTH. `returnCode` holds its CID2.
FrameCheck CheckRequestFrame(const uint8_t* frame, int length);
// "0x21": VER as the records show it.
const char* VersionText(uint8_t version, char (&text)[5]);
// The INFO of a valid frame as the records keep it: byte values from the
// hex pairs, or for 0x51 the characters themselves; at most `room` bytes.
int InfoBytes(const uint8_t* frame, int lenid, uint8_t cid2, uint8_t* out, int room);

}  // namespace zelvan
