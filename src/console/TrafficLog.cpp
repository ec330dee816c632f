/*
 * Writes line traffic as text into three views: requests sent, bytes received, and failures
 * together with lost and returned links. Each event becomes one line made of a head, hex bytes and
 * a time in brackets, and some received lines are followed by a note. The console's own traffic is
 * stamped to the second from the clock as the line is written, while overheard traffic is stamped
 * to the millisecond with the time it carries.
 */
#include "console/TrafficLog.h"

#include <algorithm>

#include "util/NumberFormat.h"
#include "util/TimeText.h"

namespace zelvan {

TrafficLog::TrafficLog(LogView& send, LogView& receive, LogView& fail, const UtcClock& clock)
    : send_(send), receive_(receive), fail_(fail), clock_(clock) {}

void TrafficLog::OnSent(const SentRequest& sent) {
  if (sent.heard) {
    send_.AppendLine(HeardLine(kHeardTx, sent.bytes.data(), static_cast<int>(sent.bytes.size()), sent.writtenUtcMs));
    return;
  }
  LogTx(sent.bytes.data(), static_cast<int>(sent.bytes.size()));
}

// A frame cut short at the wait's end is logged as silence is.
void TrafficLog::OnAttempt(const AttemptRecord& record) {
  if (record.heard) {
    // A negative answerMs counts as zero: written at 5000 with 120 gives 5120, with -1 it gives
    // 5000.
    const int64_t at = record.writtenUtcMs + std::max(record.answerMs, 0);
    receive_.AppendOwnLine(HeardLine(kHeardRx, record.answer.data(), static_cast<int>(record.answer.size()), at));
    if (record.result == ParseResult::kOk) InsertReceiveNote(kNoteMatched);
    if (record.answer.empty()) InsertReceiveNote(kNoteNoData);
    return;
  }
  switch (record.result) {
    case ParseResult::kNoFrame:
    case ParseResult::kIncomplete:
      // With a length of zero the null pointer is never read; the line is just the head and the
      // time.
      LogRx(nullptr, 0);
      InsertReceiveNote(kNoteNoData);
      return;
    case ParseResult::kOk:
      LogRx(record.answer.data(), static_cast<int>(record.answer.size()));
      InsertReceiveNote(kNoteMatched);
      return;
    case ParseResult::kLineNeverQuiet:
      // Only the note is added here, with no received line before it.
      InsertReceiveNote(kNoteNeverQuiet);
      return;
    // Other results show their bytes without a note, so the missing "matched" note tells them from
    // a valid answer.
    default:
      LogRx(record.answer.data(), static_cast<int>(record.answer.size()));
      return;
  }
}

void TrafficLog::OnDropped(const DroppedBytes& drop) {
  LogDiscarded(drop.bytes.data(), static_cast<int>(drop.bytes.size()));
}

void TrafficLog::OnPort(const PortEvent& event) {
  // Other port changes leave no line. The event's own time is used, so a late delivery does not
  // shift the stamp.
  if (event.change == PortChange::kReleased) LogLinkLost(event.portName, event.at);
  if (event.change == PortChange::kBack) LogLinkBack(event.portName, event.at);
}

void TrafficLog::OnStray(const HeardStray& stray) {
  const int n = static_cast<int>(stray.bytes.size());
  switch (stray.kind) {
    case StrayKind::kLateAnswer:
      // The delay goes between the bytes and the time, so 350 ms after reads "(+350 ms)" just
      // before the stamp.
      receive_.AppendOwnLine(HeardLine(kHeardLate, stray.bytes.data(), n, stray.utcMs,
                                       "(+" + std::to_string(stray.afterMs) + " ms)"));
      return;
    case StrayKind::kUnsolicited:
      receive_.AppendOwnLine(HeardLine(kHeardUnsolicited, stray.bytes.data(), n, stray.utcMs));
      return;
    case StrayKind::kUnreadable:
      receive_.AppendOwnLine(HeardLine(kHeardUnreadable, stray.bytes.data(), n, stray.utcMs));
      return;
    case StrayKind::kNoise:
      // Noise is logged by its count alone; passing no bytes keeps the hex loop from running.
      receive_.AppendOwnLine(HeardLine(kHeardNoise, nullptr, 0, stray.utcMs,
                                       std::to_string(stray.noiseBytes) + " bytes"));
      return;
  }
}

std::string TrafficLog::HeardLine(const char* head, const uint8_t* bytes, int n, int64_t utcMs,
                                  const std::string& after) {
  std::string text = head;
  for (int i = 0; i < n; ++i) {
    HexByte(bytes[i], text);
    text += ' ';
  }
  text += after;
  TimeStampMs(utcMs, text);
  text += "\r\n";
  return text;
}

void TrafficLog::TimeStampMs(int64_t utcMs, std::string& text) {
  text += '(';
  text += ConsoleStampText(utcMs);
  // C++ remainders keep the sign, so a time before 1970 needs the second step: -1 gives -1, then
  // 999. A time of 1234 gives 234.
  const int64_t ms = ((utcMs % 1000) + 1000) % 1000;
  text += '.';
  text += static_cast<char>('0' + ms / 100);
  // Division and remainder run left to right: for 234, 234 / 10 is 23 and 23 % 10 is 3.
  text += static_cast<char>('0' + ms / 10 % 10);
  text += static_cast<char>('0' + ms % 10);
  text += ')';
}

void TrafficLog::LogTx(const uint8_t* bytes, int n) {
  std::string text = "Tx:";
  for (int i = 0; i < n; ++i) {
    HexByte(bytes[i], text);
    text += ' ';
  }
  TimeStamp(text);
  text += "\r\n";
  send_.AppendLine(text);
}

void TrafficLog::LogRx(const uint8_t* bytes, int n) { LogReceived("Rx:", bytes, n); }

void TrafficLog::LogDiscarded(const uint8_t* bytes, int n) { LogReceived("Drop:", bytes, n); }

void TrafficLog::LogReceived(const char* head, const uint8_t* bytes, int n) {
  std::string text = head;
  for (int i = 0; i < n; ++i) {
    HexByte(bytes[i], text);
    text += ' ';
  }
  TimeStamp(text);
  text += "\r\n";
  receive_.AppendOwnLine(text);
}

void TrafficLog::LogFail(int32_t failures) {
  std::string text = "Fail(";
  FormatInt(failures, text);
  text += "):";
  TimeStamp(text);
  text += "\r\n";
  fail_.AppendLine(text);
}

void TrafficLog::InsertReceiveNote(const std::string& note) { receive_.Insert(note); }

void TrafficLog::TimeStamp(std::string& text) const { TimeStamp(clock_.Now(), text); }

void TrafficLog::TimeStamp(const UtcTime& utc, std::string& text) {
  // Takes UTC and shifts it to the console's zone here, so callers must not pass a time already
  // shifted.
  const UtcTime now = ShiftToConsoleZone(utc);
  text += '(';
  TwoDigit(now.hour, text);
  text += ':';
  TwoDigit(now.minute, text);
  text += ':';
  TwoDigit(now.second, text);
  text += ')';
}

void TrafficLog::HexByte(uint8_t value, std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // High half first: 0x7e gives "7", then "e".
  text += kDigits[value >> 4];
  text += kDigits[value & 0x0F];
}

void TrafficLog::TwoDigit(int value, std::string& text) {
  // Folds any value into 0 to 99, so exactly two digits come out: 123 gives 23 and -5 gives 95.
  const int v = ((value % 100) + 100) % 100;  // never a character below "0"
  text += static_cast<char>('0' + v / 10);
  text += static_cast<char>('0' + v % 10);
}

void TrafficLog::LogLinkLost(const std::string& portName, const UtcTime& at) {
  std::string text = "Lost(" + portName + "):";
  TimeStamp(at, text);
  text += "\r\n";
  // Lost and returned links share the failure view, so an outage reads in order with the failures
  // around it.
  fail_.AppendLine(text);
}

void TrafficLog::LogLinkBack(const std::string& portName, const UtcTime& at) {
  std::string text = "Back(" + portName + "):";
  TimeStamp(at, text);
  text += "\r\n";
  fail_.AppendLine(text);
}

}  // namespace zelvan
