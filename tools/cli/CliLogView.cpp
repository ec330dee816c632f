/*
 * Adds each text to a running length and prints its non-empty lines: "a\r\n\r\nb" prints a, then
 * b.
 */
#include "CliLogView.h"

#include "util/GbkText.h"

namespace zelvan::cli {

void CliLogView::Insert(const std::string& text) {
  length_ += Cp936Length(text);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) print_(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace zelvan::cli
