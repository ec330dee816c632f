// A usage text's option lines: the option padded to a column, its help
// wrapped at a width, as every program here prints them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvan {

// "  --gap MS      pause MS ..." : `head` indented by two and padded to
// `column` (on a line of its own when longer), then `help` wrapped at
// `width` with every further line at `column`.
std::string HelpLines(std::string_view head, std::string_view help, size_t column, size_t width);

}  // namespace zelvan
