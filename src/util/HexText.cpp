/*
 * Turns typed hex into bytes and back, with the list reader built on the byte reader and that on
 * the digit reader, so the same spellings pass everywhere.
 */
#include "util/HexText.h"

#include <cstdio>

namespace zelvan {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadHexByte(std::string_view text, uint8_t& value) {
  // "0x" alone keeps its prefix and fails at the x; "0x123" is cut to three digits and fails on
  // length.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 2) return false;
  int v = 0;
  for (const char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    // "4d" gives 4 * 16 + 13 = 77; two digits reach 255 at most, so the cast below loses nothing.
    v = v * 16 + digit;
  }
  value = static_cast<uint8_t>(v);
  return true;
}

bool ReadHexBytes(std::string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  while (true) {
    const size_t comma = text.find(',');
    uint8_t b = 0;
    // Empty text or a trailing comma yields an empty item, which fails; items read before it stay
    // in `bytes`.
    if (!ReadHexByte(text.substr(0, comma), b)) return false;
    bytes.push_back(b);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

std::string HexByteText(uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

}  // namespace zelvan
