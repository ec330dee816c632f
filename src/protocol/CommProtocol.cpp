#include "protocol/CommProtocol.h"

namespace zelvan {

namespace {

uint8_t HexDigit(uint8_t nibble) {
  return static_cast<uint8_t>(nibble <= 9 ? 0x30 + nibble : 0x37 + nibble);
}

// Any character reads as some value: the device's text is never rejected
// here, only by the checksum and length tests.
int HexValue(uint8_t c) { return c <= 0x39 ? c - 0x30 : c - 0x37; }

}  // namespace

CommProtocol::CommProtocol(ProtocolOwner& owner) : owner_(owner) {}

uint16_t CommProtocol::ByteToHexPair(uint8_t b) {
  return static_cast<uint16_t>(HexDigit(b >> 4) << 8 | HexDigit(b & 0x0F));
}

uint8_t CommProtocol::HexPairToByte(uint8_t high, uint8_t low) {
  return static_cast<uint8_t>((HexValue(high) * 16 + HexValue(low)) & 0xFF);
}

uint32_t CommProtocol::MakeLength(uint32_t lenid) {
  const uint32_t sum = (lenid & 0x0F) + ((lenid >> 4) & 0x0F) + ((lenid >> 8) & 0x0F);
  const uint32_t lchksum = (0u - sum) & 0x0F;
  return lchksum * 4096 + lenid;
}

uint32_t CommProtocol::Checksum(const uint8_t* chars, uint8_t count) {
  uint32_t sum = 0;
  for (int i = 0; i < count; ++i) sum += chars[i];
  return 0u - sum;
}

int CommProtocol::WaitTimeMs(int baudRate) {
  constexpr int kMinimumMs = 500;
  if (baudRate <= 0) return kMinimumMs;
  const int quotient = 1500000 / baudRate;
  return quotient <= kMinimumMs ? kMinimumMs : quotient;
}

}  // namespace zelvan
