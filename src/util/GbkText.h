// Device texts are code page 936 (GBK) bytes; the console works in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace zelvan {

// The bytes up to (not including) the first NUL.
std::string_view UntilNul(std::string_view bytes);

// GBK bytes to UTF-8; an invalid or cut-off sequence becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// Length of a UTF-8 text counted as GBK bytes: ASCII 1, anything else 2.
int Cp936Length(std::string_view utf8);

}  // namespace zelvan
