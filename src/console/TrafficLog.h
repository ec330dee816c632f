// Time-stamped hex lines of every frame sent and received, and of every
// change of the failure count.
#pragma once

#include <cstdint>
#include <string>

#include "console/LogView.h"
#include "util/UtcClock.h"

namespace zelvan {

inline constexpr const char* kNoteMatched = "(命令一致)";
inline constexpr const char* kNoteNoData = "(没有收到有效数据)";

class TrafficLog {
 public:
  TrafficLog(LogView& send, LogView& receive, LogView& fail, const UtcClock& clock);

  void LogTx(const uint8_t* bytes, int n);
  void LogRx(const uint8_t* bytes, int n);
  void LogFail(int32_t failures);
  // "Drop:" and the bytes a fast-mode transaction found left over and
  // dropped, as an Rx line shows them.
  void LogDiscarded(const uint8_t* bytes, int n);
  // "Lost(<port>):(hh:mm:ss)": the line went away by itself, at `at`
  // (by default now).
  void LogLinkLost(const std::string& portName);
  void LogLinkLost(const std::string& portName, const UtcTime& at);
  // A parser note, inserted into the receive log with no line end.
  void InsertReceiveNote(const std::string& note);

  void TimeStamp(std::string& text) const;  // "(hh:mm:ss)" at UTC+8
  static void TimeStamp(const UtcTime& utc, std::string& text);
  static void HexByte(uint8_t value, std::string& text);
  static void TwoDigit(int value, std::string& text);

 private:
  void LogReceived(const char* head, const uint8_t* bytes, int n);

  LogView& send_;
  LogView& receive_;
  LogView& fail_;
  const UtcClock& clock_;
};

}  // namespace zelvan
