/*
 * Copies text one UTF-8 character at a time, spelling out control characters and malformed bytes
 * as escapes. Utf8CharLength sets the stride; its 0 means malformed, and then one byte alone is
 * escaped and the walk resumes at the next. Quoted works on the result of Escaped.
 */
#include "util/TerminalText.h"

#include <cstdint>

#include "util/Utf8Text.h"

namespace zelvan {
namespace {

void AppendHex(uint8_t byte, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace

std::string TerminalText::Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const size_t length = Utf8CharLength(text, i);
    if (length == 0) {
      AppendHex(byte, out);
      ++i;
      continue;
    }
    // U+0080..U+009F (C1 controls, CSI among them) are C2 80..C2 9F.
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0;
    // Both bytes are shown, so U+009B becomes \xc2\x9b.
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
  for (const char c : Escaped(text)) {
    // Escaped has already doubled the backslashes, so one added here can only belong to the quote.
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace zelvan
