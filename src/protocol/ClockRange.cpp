/*
 * Holds the clock fields' limits in one table, which Field adjusts for the day; Need and
 * FirstOutOfRange both ask Field, so a refusal's text and the test behind it agree.
 */
#include "protocol/ClockRange.h"

namespace zelvan {

namespace {

constexpr ClockField kFields[] = {{"a year", kClockYearMin, kClockYearMax},
                                  {"a month", 1, 12},
                                  {"a day", 1, 31},
                                  {"an hour", 0, 23},
                                  {"a minute", 0, 59},
                                  {"a second", 0, 59}};

}  // namespace

int ClockRange::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps the table index in bounds; a wrong month is still the field reported, as it is checked
  // before the day.
  if (month < 1 || month > 12) return 31;
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

ClockField ClockRange::Field(size_t k, int year, int month) {
  // An index past 5 gets the second's range.
  ClockField field = kFields[k < 6 ? k : 5];
  if (k == 2) field.high = DaysInMonth(year, month);
  return field;
}

std::string ClockRange::Need(size_t k, int year, int month) {
  const ClockField f = Field(k, year, month);
  std::string need = std::string(f.name) + " from " + std::to_string(f.low) + " to " +
                     std::to_string(f.high);
  if (k == 2)
    need += " in " + std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month);
  return need;
}

int ClockRange::FirstOutOfRange(const Fields& fields) {
  for (size_t k = 0; k < fields.size(); ++k) {
    // 2027-02-29 gives 2, as February 2027 ends at 28; 2028-02-29 passes.
    const ClockField f = Field(k, fields[0], fields[1]);
    if (fields[k] < f.low || fields[k] > f.high) return static_cast<int>(k);
  }
  return -1;
}

}  // namespace zelvan
