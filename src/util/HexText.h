// Hex digits typed by people: command codes, silent codes, alarm bytes and
// the escapes of a URL. One reader for the CLI, the simulator, the plan
// reader and the MQTT URL; and the one way a code is written back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

// The value of one hex digit, either case; -1 for any other character.
int HexDigitValue(char c);
// One byte as one or two hex digits, either case, with an optional 0x:
// "42", "0x4d", "7". False for anything else ("", "0x", "123", "4g").
bool ReadHexByte(std::string_view text, uint8_t& value);
// Bytes as ReadHexByte reads them, comma-separated ("50,4f"); false when
// any item is not one.
bool ReadHexBytes(std::string_view text, std::vector<uint8_t>& bytes);
// A command or result code as people read it back: "0x4D".
std::string HexByteText(uint8_t value);

}  // namespace zelvan
