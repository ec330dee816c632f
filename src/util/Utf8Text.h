// Well-formed UTF-8, as topics, terminals and XML need it.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelvan {

// Bytes of the well-formed UTF-8 character at `text[at]`; 0 when it is
// malformed (cut off, overlong, a surrogate or past U+10FFFF).
size_t Utf8CharLength(std::string_view text, size_t at);
// True when all of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace zelvan
