/*
 * Turns typed text into whole numbers and says why a text is refused. Each reader checks the shape
 * of the text and strips the sign or suffix, and the bare digits end in InRange, which converts
 * them, puts the sign back and compares with the limits. ReadByteSize gets there through
 * ReadWhole. The output argument is written only along with kOk, so a refused text leaves the
 * caller's value as it was.
 */
#include "util/NumberText.h"

#include <string>

namespace zelvan {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits as a value, or false past 18 of them (beyond any range here).
bool DigitsValue(std::string_view digits, int64_t& value) {
  // Eighteen nines are below the int64 maximum of about 9.2 x 10^18, so neither the loop nor a
  // later negation can overflow. Leading zeros count as digits here, so callers strip them first.
  if (digits.size() > 18) return false;
  value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return true;
}

NumberRead InRange(bool negative, std::string_view digits, int64_t low, int64_t high,
                   int64_t& value) {
  int64_t magnitude = 0;
  if (!DigitsValue(digits, magnitude)) return NumberRead::kOutOfRange;
  const int64_t n = negative ? -magnitude : magnitude;
  if (n < low || n > high) return NumberRead::kOutOfRange;
  value = n;
  return NumberRead::kOk;
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// The exponent after "e": a sign and digits; a huge one is kept at a
// size that no range reaches.
bool ReadExponent(std::string_view text, int64_t& exponent) {
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  exponent = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
    // Growth stops at 9,999,999 at most, but the loop still visits each character, so a letter
    // after a huge exponent is still noticed.
    if (exponent < 1000000) exponent = exponent * 10 + (c - '0');
  }
  if (negative) exponent = -exponent;
  return true;
}

}  // namespace

NumberRead NumberText::ReadWhole(std::string_view text, int64_t low, int64_t high,
                                 int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return NumberRead::kNotANumber;
  for (const char c : text) {
    if (!IsDigit(c)) return NumberRead::kNotANumber;
  }
  // A text of zeros is stripped to nothing, which DigitsValue reads as 0; "-0" is 0 too.
  return InRange(negative, WithoutLeadingZeros(text), low, high, value);
}

NumberRead NumberText::ReadWholeValue(std::string_view text, int64_t low, int64_t high,
                                      int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  size_t at = 0;
  while (at < text.size() && IsDigit(text[at])) ++at;
  std::string digits(text.substr(0, at));
  int64_t exponent = 0;
  if (at < text.size() && text[at] == '.') {
    const size_t start = ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    digits += text.substr(start, at - start);
    // "2.5e1" becomes digits "25" with exponent -1, and the written 1 brings it to 0: 25. "25.5"
    // stays at "255" and -1, a fraction.
    exponent = -static_cast<int64_t>(at - start);
  }
  if (digits.empty()) return NumberRead::kNotANumber;
  if (at < text.size()) {
    int64_t written = 0;
    if ((text[at] != 'e' && text[at] != 'E') || !ReadExponent(text.substr(at + 1), written)) {
      return NumberRead::kNotANumber;
    }
    exponent += written;
  }
  // The value is digits x 10^exponent; trailing zeros move into the exponent.
  std::string_view significant = WithoutLeadingZeros(digits);
  while (!significant.empty() && significant.back() == '0') {
    significant.remove_suffix(1);
    ++exponent;
  }
  // Zero is settled before the exponent is looked at; otherwise "0.00" would count as too precise.
  if (significant.empty()) return InRange(false, "0", low, high, value);
  if (exponent < 0) return NumberRead::kTooPrecise;
  // Checked before the zeros are appended, so "1e1000000" never builds a string of that length.
  if (static_cast<int64_t>(significant.size()) + exponent > 18) return NumberRead::kOutOfRange;
  const std::string whole = std::string(significant) + std::string(static_cast<size_t>(exponent), '0');
  return InRange(negative, whole, low, high, value);
}

NumberRead NumberText::ReadByteSize(std::string_view text, uint64_t low, uint64_t high,
                                    uint64_t& bytes) {
  int shift = 0;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K': case 'k': shift = 10; break;
      case 'M': case 'm': shift = 20; break;
      case 'G': case 'g': shift = 30; break;
      default: break;
    }
    if (shift > 0) text.remove_suffix(1);
  }
  int64_t n = 0;
  // The limit is shifted down first: with high 10000, K allows up to 9, so "9K" is 9216 and "10K"
  // is refused before any shift. The lower limit is in bytes and waits until after it.
  const NumberRead read = ReadWhole(text, 0, static_cast<int64_t>(high >> shift), n);
  if (read != NumberRead::kOk) return read;
  const uint64_t value = static_cast<uint64_t>(n) << shift;
  if (value < low || value > high) return NumberRead::kOutOfRange;
  bytes = value;
  return NumberRead::kOk;
}

}  // namespace zelvan
