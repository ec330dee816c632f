#include "util/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zelvan {

void FormatInt(int32_t value, std::string& text) {
  // Within +-99999 this is exactly the five-position form (no leading
  // zeros, "0" for zero). Beyond it the full decimal number is written:
  // a sixth position has no digit character, and losing digits would show
  // a wrong count, so the lossless text is the sound reading.
  int64_t v = value;
  if (v < 0) {
    text += '-';
    v = -v;
  }
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) text += digits[--n];
}

namespace {

// The bias is the single-precision number nearest to 0.005 whatever the
// count of decimals, so one decimal truncates except where the binary
// value lies just below the decimal one (22.9).
constexpr float kFractionBias = 0.005f;

}  // namespace

void FormatFixed(float value, std::string& text, uint8_t decimals) {
  // No digit form for these; beyond 2^31 the integer part no longer fits
  // the five-position writer, so the exact decimal expansion is written.
  if (std::isnan(value)) {
    text += "nan";
    return;
  }
  if (std::isinf(value)) {
    text += value < 0.0f ? "-inf" : "inf";
    return;
  }
  if (std::fabs(value) >= 2147483648.0f) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.*f", static_cast<int>(std::min<uint8_t>(decimals, 9)),
                  static_cast<double>(value));
    text += digits;
    return;
  }
  const float whole = std::trunc(value);
  int64_t integerPart = static_cast<int64_t>(whole);
  float fraction = value - whole;  // exact in single precision
  if (decimals > 0) {
    fraction = value >= 0.0f ? fraction + kFractionBias : fraction - kFractionBias;
    // A biased fraction of 1 or more would give a first "digit" of ten:
    // carry it into the integer part (0.995 -> 1.00) instead.
    if (std::fabs(fraction) >= 1.0f) {
      const float unit = fraction > 0.0f ? 1.0f : -1.0f;
      integerPart += fraction > 0.0f ? 1 : -1;
      fraction -= unit;
    }
  }
  if (value < 0.0f && integerPart == 0) text += '-';
  FormatInt(static_cast<int32_t>(integerPart), text);
  if (decimals == 0) return;
  text += '.';
  for (int i = 0; i < decimals; ++i) {
    const double scaled = static_cast<double>(fraction) * 10.0;
    text += static_cast<char>('0' + std::abs(static_cast<int>(scaled)));
    const float rounded = static_cast<float>(scaled);
    fraction = rounded - std::trunc(rounded);
  }
}

int32_t ParseInt(std::string text) {
  const bool negative = !text.empty() && text[0] == '-';
  const size_t first = negative ? 1 : 0;
  const size_t taken = std::min<size_t>(text.size() - first, 5);
  int32_t value = 0;
  for (size_t k = 0; k < taken; ++k) {
    const auto c = static_cast<unsigned char>(text[first + k]);
    value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return negative ? -value : value;
}

int32_t ReadDialogInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  int64_t magnitude = 0;
  bool anyDigit = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    anyDigit = true;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) return 0;  // out of range
  }
  if (!anyDigit) return 0;
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace zelvan
