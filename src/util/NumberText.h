// Numbers typed on a command line, read strictly: the whole text must be
// the number, overflow is caught, and the caller learns why a text was
// refused so its message can say so. Locale-free.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelvan {

enum class NumberRead : uint8_t {
  kOk,
  kNotANumber,   // empty, a letter, a stray sign, "nan", "inf", "0x10"
  kOutOfRange,   // a number, but not from low to high (overflow included)
  kTooPrecise,   // a number with a fraction the field cannot hold ("25.5")
};

class NumberText {
 public:
  // Decimal digits with an optional leading "-": "0042" is 42; "+1",
  // "1.0", " 1" and "9600abc" are not numbers.
  static NumberRead ReadWhole(std::string_view text, int64_t low, int64_t high, int64_t& value);
  // A decimal number as people write it, which must come to a whole value:
  // optional sign, digits with an optional fraction, an optional exponent
  // ("25", "-3.0", "2.5e1", "1e9"). A fraction left over is kTooPrecise.
  static NumberRead ReadWholeValue(std::string_view text, int64_t low, int64_t high,
                                   int64_t& value);
  // A size in bytes: decimal digits, optionally followed by K, M or G
  // (powers of 1024, either case), from `low` to `high` bytes.
  static NumberRead ReadByteSize(std::string_view text, uint64_t low, uint64_t high,
                                 uint64_t& bytes);
};

}  // namespace zelvan
