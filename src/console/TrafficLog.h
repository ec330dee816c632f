// The three traffic logs, written from the records: a time-stamped hex
// line of every frame sent and received with the parser's note, the bytes
// fast mode dropped, and in the failure record every change of the
// failure count (told by the snapshot's keeper, which keeps the counts)
// and the port lost. The one formatter of these lines, for the window and the CLI.
#pragma once

#include <cstdint>
#include <string>

#include "console/LogView.h"
#include "transaction/AttemptSubscriber.h"
#include "util/UtcClock.h"

namespace zelvan {

inline constexpr const char* kNoteMatched = "(命令一致)";
inline constexpr const char* kNoteNoData = "(没有收到有效数据)";
// Fast mode: the line never went quiet, so the request was not sent.
inline constexpr const char* kNoteNeverQuiet = "(线路不静，未发送)";
// Heard on a line another master drives: the lines' heads, so nobody takes
// them for the console's own traffic. Stamped when their last byte came,
// to the millisecond.
inline constexpr const char* kHeardTx = "Heard Tx:";
inline constexpr const char* kHeardRx = "Heard Rx:";
inline constexpr const char* kHeardLate = "Heard late Rx:";
inline constexpr const char* kHeardUnsolicited = "Heard stray Rx:";
inline constexpr const char* kHeardUnreadable = "Heard bad frame:";
inline constexpr const char* kHeardNoise = "Heard noise:";

class TrafficLog final : public AttemptSubscriber {
 public:
  // Lines are stamped by `clock` as they are written.
  TrafficLog(LogView& send, LogView& receive, LogView& fail, const UtcClock& clock);

  void OnSent(const SentRequest& sent) override;
  // The Rx line, then the note: what was found, or that nothing was; for
  // an attempt not sent, only the note.
  void OnAttempt(const AttemptRecord& record) override;
  void OnDropped(const DroppedBytes& drop) override;
  // The console let go of a lost port: "Lost(<port>):(hh:mm:ss)", when it
  // went; it has it again: "Back(<port>):(hh:mm:ss)".
  void OnPort(const PortEvent& event) override;
  // "Heard late Rx:<chars> (+<ms> ms)(hh:mm:ss.mmm)" and the like.
  void OnStray(const HeardStray& stray) override;

  void LogTx(const uint8_t* bytes, int n);
  void LogRx(const uint8_t* bytes, int n);
  void LogFail(int32_t failures);
  // "Drop:" and the bytes a fast-mode transaction found left over and
  // dropped, as an Rx line shows them.
  void LogDiscarded(const uint8_t* bytes, int n);
  // "Lost(<port>):(hh:mm:ss)": the line went away by itself, at `at`.
  void LogLinkLost(const std::string& portName, const UtcTime& at);
  // "Back(<port>):(hh:mm:ss)": a lost port opened again, at `at`.
  void LogLinkBack(const std::string& portName, const UtcTime& at);
  // A parser note, inserted into the receive log with no line end.
  void InsertReceiveNote(const std::string& note);

  void TimeStamp(std::string& text) const;  // "(hh:mm:ss)" at UTC+8
  static void TimeStamp(const UtcTime& utc, std::string& text);
  static void HexByte(uint8_t value, std::string& text);
  static void TwoDigit(int value, std::string& text);
  // "(hh:mm:ss.mmm)" at UTC+8.
  static void TimeStampMs(int64_t utcMs, std::string& text);

 private:
  void LogReceived(const char* head, const uint8_t* bytes, int n);
  static std::string HeardLine(const char* head, const uint8_t* bytes, int n, int64_t utcMs,
                               const std::string& after = {});

  LogView& send_;
  LogView& receive_;
  LogView& fail_;
  const UtcClock& clock_;
};

}  // namespace zelvan
