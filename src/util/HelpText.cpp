/*
 * Lays out one option by filling a line up to the help column, cutting off as many words as fit,
 * and repeating with an empty left side until the help is used up.
 */
#include "util/HelpText.h"

namespace zelvan {

std::string HelpLines(std::string_view head, std::string_view help, size_t column, size_t width) {
  std::string text;
  std::string line = "  " + std::string(head);
  if (help.empty()) return line + "\n";
  while (!help.empty()) {
    if (line.size() >= column) {
      text += line + "\n";
      line.clear();
    }
    line.resize(column, ' ');
    size_t take = help.size();
    if (column + take > width) {
      // With column 20 and width 80 the search starts at index 60, so a piece of exactly 60
      // characters still fits.
      take = help.rfind(' ', width - column);
      // A word longer than the room is kept whole and overruns the width.
      if (take == std::string_view::npos || take == 0) take = help.find(' ');
      if (take == std::string_view::npos) take = help.size();
    }
    line += help.substr(0, take);
    help.remove_prefix(take);
    while (!help.empty() && help.front() == ' ') help.remove_prefix(1);
    text += line + "\n";
    line.clear();
  }
  return text;
}

}  // namespace zelvan
