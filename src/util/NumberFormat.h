// Decimal text of numbers as the console shows it, and the readings of
// typed numbers. Locale-free: ASCII digits, "-" and ".".
#pragma once

#include <cstdint>
#include <string>

namespace zelvan {

// Appends the decimal form of value (five digit positions at most; see the
// .cpp for what values beyond +-99999 give).
void FormatInt(int32_t value, std::string& text);

// Appends value with `decimals` decimals, by the console's single-precision
// steps (22.9 -> "22.9", 0.126 -> "0.13", 12.345 -> "12.350").
void FormatFixed(float value, std::string& text, uint8_t decimals);

// Inverse of FormatInt over at most five characters after an optional "-";
// any non-digit byte counts as 0 in its position. Never fails.
int32_t ParseInt(std::string text);

// A box's text read as a signed decimal number the way a dialog box reads
// it: leading blanks skipped, optional "-", digits up to the first other
// character. No digits, or a value outside int32, gives 0.
int32_t ReadDialogInt(const std::string& text);

}  // namespace zelvan
