/*
 * Copies the text byte by byte between quotes, escaping what JSON forbids bare, and DEL too; bytes
 * from 0x80 up pass unchanged and unchecked.
 */
#include "util/JsonText.h"

#include <cstdio>

namespace zelvan {

std::string JsonQuote(std::string_view utf8) {
  std::string out = "\"";
  for (const char ch : utf8) {
    // Where char is signed, a UTF-8 byte would be negative and fall under the 0x20 test.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace zelvan
