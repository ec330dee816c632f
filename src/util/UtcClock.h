// The system clock in UTC, behind an interface so tests can pin the time.
#pragma once

#include <cstdint>

namespace zelvan {

struct UtcTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
};

class UtcClock {
 public:
  virtual ~UtcClock() = default;
  virtual UtcTime Now() const = 0;
  // Milliseconds since 1970-01-01 UTC; by default Now() to the second.
  virtual int64_t NowMs() const;
};

class SystemUtcClock final : public UtcClock {
 public:
  UtcTime Now() const override;
  int64_t NowMs() const override;
};

// A clock that shows whatever it was last set to.
class FixedUtcClock final : public UtcClock {
 public:
  explicit FixedUtcClock(UtcTime t = {}) : time_(t) {}
  void Set(UtcTime t) { time_ = t; }
  UtcTime Now() const override { return time_; }

 private:
  UtcTime time_;
};

// Seconds since 1970-01-01 of a UTC calendar time.
int64_t EpochSeconds(const UtcTime& utc);

// The console's local time: the UTC date as read, the hour moved to UTC+8.
UtcTime ShiftToConsoleZone(UtcTime utc);

}  // namespace zelvan
