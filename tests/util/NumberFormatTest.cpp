/*
 * Pins how integers and floats are written as text and how text is read back as an integer. The
 * two formatters append to the caller's string, so the small helpers start each case from an empty
 * one. The readers treat bad input differently: ParseInt takes up to five positions and counts a
 * non-digit as zero, while ReadDialogInt skips leading blanks and stops at the first non-digit.
 */
#include "util/NumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace zelvan {
namespace {

std::string Int(int32_t v) {
  std::string t;
  FormatInt(v, t);
  return t;
}

std::string Fixed(float v, uint8_t decimals) {
  std::string t;
  FormatFixed(v, t, decimals);
  return t;
}

TEST(FormatInt, WritesDecimalWithoutLeadingZeros) {
  const struct { int32_t value; const char* text; } cases[] = {
      {0, "0"}, {7, "7"}, {-305, "-305"}, {10000, "10000"}, {99999, "99999"}, {-99999, "-99999"},
      // beyond five positions the whole number, not a garbled sixth digit
      {123456, "123456"}, {-100000, "-100000"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  // INT32_MIN has a magnitude of 2147483648, which does not fit an int32_t, so a plain negation
  // before writing the digits would overflow.
  for (const auto& c : cases) EXPECT_EQ(Int(c.value), c.text) << c.value;
}

TEST(FormatInt, AppendsAfterExistingText) {
  std::string t = "Fail(";
  FormatInt(3, t);
  EXPECT_EQ(t, "Fail(3");
}

TEST(FormatFixed, FollowsSinglePrecisionSteps) {
  // The rows fit a fraction raised by 0.005 and then cut, whatever the number of decimals. So
  // 23.46 becomes 23.465 and is cut to 23.4, 0.126 becomes 0.131 and gives 0.13, and 12.345 gives
  // 12.350 with three decimals. With none, 0.9 is cut to 0.
  const struct { float value; uint8_t decimals; const char* text; } cases[] = {
      {23.5f, 1, "23.5"},    {229.0f / 10.0f, 1, "22.9"}, {23.46f, 1, "23.4"},   {-7.0f, 1, "-7.0"},
      {-2.5f, 1, "-2.5"},    {-0.5f, 1, "-0.5"},          {0.126f, 2, "0.13"},   {0.124f, 2, "0.12"},
      {66.666666f, 2, "66.67"}, {0.0f, 2, "0.00"},        {100.0f, 2, "100.00"}, {12.345f, 3, "12.350"},
      {5.0f, 0, "5"},        {-3.5f, 1, "-3.5"},          {25.3f, 1, "25.3"},    {55.0f, 1, "55.0"},
      {33.333336f, 2, "33.33"}, {75.0f, 2, "75.00"},      {0.9f, 0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value << "/" << +c.decimals;
}

TEST(FormatFixed, BiasedFractionReachingOneCarriesIntoIntegerPart) {
  // The failure rate 2 of 201, as the statistics compute it.
  const float rate = static_cast<float>(static_cast<float>(2.0 / 201.0) * 100.0);
  // 9.999 raised by 0.005 is 10.004, so the integer part must grow and the fraction start again at
  // 00. A negative value carries away from zero, to -1.00.
  const struct { float value; uint8_t decimals; const char* text; } cases[] = {
      {0.995f, 2, "1.00"}, {rate, 2, "1.00"}, {-0.995f, 2, "-1.00"}, {9.999f, 2, "10.00"}, {99.996f, 2, "100.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value;
}

TEST(FormatFixed, ValuesWithoutAFivePositionFormGetADefinedText) {
  // Converting NaN, an infinity or a float beyond the int32_t range to int32_t is undefined in
  // C++, so these need a path of their own. Large values show the float as it is stored: 1e20f is
  // really 100000002004087734272.
  const struct { float value; uint8_t decimals; const char* text; } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 2, "nan"},
      {std::numeric_limits<float>::infinity(), 2, "inf"},
      {-std::numeric_limits<float>::infinity(), 1, "-inf"},
      {1e20f, 2, "100000002004087734272.00"},
      {-4294967296.0f, 1, "-4294967296.0"},
      {2147483520.0f, 0, "2147483520"},  // the largest float below 2^31 keeps the usual path
  };
  for (const auto& c : cases) EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value;
}

TEST(ParseInt, ReadsFivePositionsAndZeroesNonDigits) {
  // A non-digit still takes up its position: "12.5" is read as 1, 2, 0, 5 and gives 1205, and "7 "
  // gives 70. The sign is not one of the five positions, so "-123456" loses only its 6.
  const struct { const char* text; int32_t value; } cases[] = {
      {"123", 123},   {"-45", -45}, {"00042", 42}, {"123456", 12345}, {"-123456", -12345}, {"1a3", 103},
      {"12.5", 1205}, {"7 ", 70},   {" 7", 7},     {"-", 0},          {"", 0},             {"\xD6\xD0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseInt, InvertsFormatInt) {
  // Holds for at most five digits: 100000 would be written whole but read back as 10000.
  for (int32_t v : {0, 1, 9, 10, 305, -305, 99999, -99999, 20, 24}) EXPECT_EQ(ParseInt(Int(v)), v);
}

TEST(ReadDialogInt, ReadsSignedDecimalPrefix) {
  // A number outside the int32_t range gives 0 and is not clamped to the nearest limit. Zero
  // therefore also stands for text with no number in it.
  const struct { const char* text; int32_t value; } cases[] = {
      {"01", 1},       {"300", 300},  {"-1", -1},   {"", 0},     {"  42x", 42}, {"0a", 0},
      {"0f", 0},       {"abc", 0},    {"-", 0},     {"- 5", 0},  {"\t7", 7},    {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},     {"2147483648", 0},         {"99999999999999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDialogInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace zelvan
