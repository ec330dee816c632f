// The module clock's fields as the console writes them (0x4E): the ranges
// set-clock and a plan's clock write both take, checked field by field so
// a refusal names the field and its range.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace zelvan {

// The years the console writes: its year box reads 20YY.
inline constexpr int kClockYearMin = 2000;
inline constexpr int kClockYearMax = 2099;

struct ClockField {
  const char* name;  // "a year", "a month", "a day", "an hour", "a minute", "a second"
  int low;
  int high;
};

class ClockRange {
 public:
  // Year, month, day, hour, minute, second.
  using Fields = std::array<int, 6>;

  // Every year divisible by 4 is a leap year, which holds for all the
  // years taken.
  static int DaysInMonth(int year, int month);
  // The range of field `k` (0 the year .. 5 the second); the day's depends
  // on the year and month before it.
  static ClockField Field(size_t k, int year, int month);
  // What field `k` takes: "a day from 1 to 28 in 2027-02", "an hour from 0 to 23".
  static std::string Need(size_t k, int year, int month);
  // The first field out of its range, or -1 when every one is in range.
  static int FirstOutOfRange(const Fields& fields);
};

}  // namespace zelvan
