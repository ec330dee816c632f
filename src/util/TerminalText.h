// Text for a terminal or a window from untrusted sources (a unit's names and
// texts, a plan's, what was typed on the command line): control characters and bytes that are not UTF-8
// are shown escaped, so a line feed cannot split a table row and an escape
// sequence cannot reach the terminal.
#pragma once

#include <string>
#include <string_view>

namespace zelvan {

class TerminalText {
 public:
  // \n, \r, \t and \\ as in C; every other C0 or C1 control, DEL and each
  // byte of malformed UTF-8 as \xHH. Printable UTF-8 stays as it is.
  static std::string Escaped(std::string_view text);
  // Escaped, in double quotes (with \" inside): what the user typed, in a message.
  static std::string Quoted(std::string_view text);
};

}  // namespace zelvan
