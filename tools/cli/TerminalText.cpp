/*
 * Makes control characters, backslashes and malformed bytes visible as escapes and passes other
 * well-formed UTF-8 through unchanged. Escaped steps through the text by the length CharLength
 * finds; a length of 0 sends a single byte to AppendHex instead. Quoted wraps Escaped's result in
 * quotes.
 */
#include "TerminalText.h"

#include <cstdint>

namespace zelvan::cli {
namespace {

void AppendHex(uint8_t byte, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// Bytes of the well-formed UTF-8 character at `text[at]`, 0 when malformed
// (overlong forms, surrogates and values past U+10FFFF included).
size_t CharLength(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  size_t length = 0;
  uint32_t value = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms and F5 upward passes U+10FFFF, so those leads are
  // malformed.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, value = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, value = lead & 0x07;
  else return 0;
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto c = static_cast<uint8_t>(text[at + k]);
    if ((c & 0xC0) != 0x80) return 0;
    value = value << 6 | (c & 0x3F);
  }
  // Indexed by length: E0 80 AF decodes to 0x2F, below 0x800, so it is overlong.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string TerminalText::Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const size_t length = CharLength(text, i);
    if (length == 0) {
      AppendHex(byte, out);
      // One byte only, so the scan resumes at once: E2 41 gives \xe2A, keeping the A.
      ++i;
      continue;
    }
    // U+0080..U+009F (C1 controls, CSI among them) are C2 80..C2 9F.
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0;
    if (c1) {
      AppendHex(0xC2, out);
      AppendHex(static_cast<uint8_t>(text[i + 1]), out);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\\') {
      // Doubled so a backslash and n in the input differ from an escaped newline.
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHex(byte, out);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string TerminalText::Quoted(std::string_view text) {
  std::string out = "\"";
  // Quotes are escaped last, or their backslashes would be doubled.
  for (const char c : Escaped(text)) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace zelvan::cli
