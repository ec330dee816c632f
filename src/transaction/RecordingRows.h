// The three tables of a recording, header and rows, as CSV text:
//   frames.csv  one row per attempt
//   values.csv  one row per decoded answer, every value of the records with
//               its unit in the column name, ready to plot
//   alarms.csv  one row per alarm change
// Times appear twice: UTC in ISO 8601 with milliseconds, and the console's
// UTC+8 stamp as its logs show it.
#pragma once

#include <string>

#include "protocol/AlarmChangeTracker.h"
#include "transaction/AttemptRecord.h"

namespace zelvan {

// The note of an answer whose INFO length does not fit its command.
inline constexpr const char* kLateAnswerNote = "late_answer";
// The note of a row heard on a line another master drives (with the late
// answer's after it, a space between).
inline constexpr const char* kHeardNote = "heard";

class RecordingRows {
 public:
  static std::string FramesHeader();
  static std::string FrameRow(const AttemptRecord& record, bool lateAnswer);
  static std::string ValuesHeader();
  static std::string ValueRow(const DecodedAnswer& answer, bool lateAnswer);
  static std::string AlarmsHeader();
  static std::string AlarmRow(const AlarmChange& change);

  // "7E3231...0D": every character on the line as two uppercase hex digits.
  static std::string Hex(const std::vector<uint8_t>& chars);
  // Tenths as a decimal: 253 -> "25.3", -5 -> "-0.5".
  static std::string Tenths(int32_t tenths);
};

}  // namespace zelvan
