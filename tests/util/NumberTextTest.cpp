// Numbers typed on a command line: the whole text is the number, overflow is
// caught, and the reason for a refusal is told apart.
#include "util/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zelvan {
namespace {

// One row for the two whole-number readers. A refused row carries 0 as `value`, which is not
// compared.
struct Case {
  const char* text;
  NumberRead read;
  int64_t value;  // when kOk
};

TEST(NumberText, WholeTakesDecimalDigitsOnlyAndCatchesOverflow) {
  // The range is -5 to 100000, so -6 and 100001 are each one step outside. Twenty nines do not fit
  // an int64_t and still count as out of range, not as bad text. Leading zeros add length but no
  // size, so the long row ending in 1 is accepted.
  const Case cases[] = {
      {"9600", NumberRead::kOk, 9600},          {"0042", NumberRead::kOk, 42},
      {"-5", NumberRead::kOk, -5},              {"-0", NumberRead::kOk, 0},
      {"", NumberRead::kNotANumber, 0},         {"-", NumberRead::kNotANumber, 0},
      {"abc", NumberRead::kNotANumber, 0},      {"9600abc", NumberRead::kNotANumber, 0},
      {"1.5", NumberRead::kNotANumber, 0},      {"0x2580", NumberRead::kNotANumber, 0},
      {"+1", NumberRead::kNotANumber, 0},       {" 1", NumberRead::kNotANumber, 0},
      {"1e3", NumberRead::kNotANumber, 0},      {"100001", NumberRead::kOutOfRange, 0},
      {"-6", NumberRead::kOutOfRange, 0},       {"99999999999999999999", NumberRead::kOutOfRange, 0},
      {"00000000000000000000000000001", NumberRead::kOk, 1},
  };
  for (const Case& c : cases) {
    // -99 lies outside the accepted range, so no successful read could leave it here.
    int64_t value = -99;
    EXPECT_EQ(NumberText::ReadWhole(c.text, -5, 100000, value), c.read) << c.text;
    if (c.read == NumberRead::kOk) EXPECT_EQ(value, c.value) << c.text;
    if (c.read != NumberRead::kOk) EXPECT_EQ(value, -99) << c.text << ": changed on refusal";
  }
}

TEST(NumberText, WholeValueTakesFractionsAndExponentsThatComeToAWholeNumber) {
  // The value decides, not the spelling: 2.5e1 and 250e-1 are both 25, and zero stays zero under
  // any exponent. 25.5 is within the range but not whole, hence kTooPrecise. Exponents such as
  // 99999999999 do not fit 32 bits and must still give the right refusal. "nan", "inf" and "0x10",
  // which strtod would take, are not numbers here, while "+7" is accepted, unlike in ReadWhole.
  const Case cases[] = {
      {"25", NumberRead::kOk, 25},               {"-3276", NumberRead::kOk, -3276},
      {"+7", NumberRead::kOk, 7},                {"25.0", NumberRead::kOk, 25},
      {"25.", NumberRead::kOk, 25},              {"2.5e1", NumberRead::kOk, 25},
      {"250e-1", NumberRead::kOk, 25},           {"0.0e999999999999", NumberRead::kOk, 0},
      {"-0", NumberRead::kOk, 0},                {"3.276E3", NumberRead::kOk, 3276},
      {"25.5", NumberRead::kTooPrecise, 0},      {".5", NumberRead::kTooPrecise, 0},
      {"1e-9", NumberRead::kTooPrecise, 0},      {"1e-99999999999", NumberRead::kTooPrecise, 0},
      {"3277", NumberRead::kOutOfRange, 0},      {"-3277", NumberRead::kOutOfRange, 0},
      {"1e9", NumberRead::kOutOfRange, 0},       {"1e99999999999", NumberRead::kOutOfRange, 0},
      {"99999999999999999999", NumberRead::kOutOfRange, 0},
      {"", NumberRead::kNotANumber, 0},          {"abc", NumberRead::kNotANumber, 0},
      {"nan", NumberRead::kNotANumber, 0},       {"inf", NumberRead::kNotANumber, 0},
      {"-inf", NumberRead::kNotANumber, 0},      {".", NumberRead::kNotANumber, 0},
      {"1e", NumberRead::kNotANumber, 0},        {"e5", NumberRead::kNotANumber, 0},
      {"0x10", NumberRead::kNotANumber, 0},      {"25 ", NumberRead::kNotANumber, 0},
      {"2,5", NumberRead::kNotANumber, 0},       {"--1", NumberRead::kNotANumber, 0},
  };
  for (const Case& c : cases) {
    // Here -99 is inside the range of -3276 to 3276 and serves only as a starting value; it is not
    // checked after a refusal.
    int64_t value = -99;
    EXPECT_EQ(NumberText::ReadWholeValue(c.text, -3276, 3276, value), c.read) << c.text;
    if (c.read == NumberRead::kOk) EXPECT_EQ(value, c.value) << c.text;
  }
}

// --log-max's sizes: a suffix is a power of 1024, and the range holds for
// the size it comes to, never for the digits alone.
TEST(NumberText, ByteSizeTakesKMAndGAndChecksTheSizeItComesTo) {
  // The range is 4096 bytes to 1 GiB, both ends included. "4K" passes because 4 * 1024 is 4096,
  // though its digits alone are far below the limit, and "3K" comes to 3072 and is refused. "-1K"
  // reads as a number and is out of range, while "10MB" has a letter too many and is no number at
  // all.
  const struct {
    const char* text;
    NumberRead read;
    uint64_t bytes;
  } cases[] = {
      {"4096", NumberRead::kOk, 4096},         {"4K", NumberRead::kOk, 4096},
      {"10m", NumberRead::kOk, 10u << 20},     {"1G", NumberRead::kOk, 1u << 30},
      {"4095", NumberRead::kOutOfRange, 0},    {"3K", NumberRead::kOutOfRange, 0},
      {"2G", NumberRead::kOutOfRange, 0},      {"99999999999999999999K", NumberRead::kOutOfRange, 0},
      {"K", NumberRead::kNotANumber, 0},       {"10MB", NumberRead::kNotANumber, 0},
      {"1.5M", NumberRead::kNotANumber, 0},    {"-1K", NumberRead::kOutOfRange, 0},
      {"", NumberRead::kNotANumber, 0},
  };
  for (const auto& c : cases) {
    // 7 is below the smallest size accepted, so finding it afterwards shows that a refusal wrote
    // nothing.
    uint64_t bytes = 7;
    EXPECT_EQ(NumberText::ReadByteSize(c.text, 4096, 1u << 30, bytes), c.read) << c.text;
    EXPECT_EQ(bytes, c.read == NumberRead::kOk ? c.bytes : 7) << c.text;
  }
}

}  // namespace
}  // namespace zelvan
