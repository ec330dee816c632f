#include "transaction/TrafficLog.h"

#include "util/NumberFormat.h"

namespace zelvan {

TrafficLog::TrafficLog(LogView& send, LogView& receive, LogView& fail, const UtcClock& clock)
    : send_(send), receive_(receive), fail_(fail), clock_(clock) {}

void TrafficLog::LogTx(const uint8_t* bytes, int n) {
  std::string text = "Tx:";
  for (int i = 0; i < n; ++i) {
    HexByte(bytes[i], text);
    text += ' ';
  }
  TimeStamp(text);
  text += "\r\n";
  InsertLine(send_, text);
}

void TrafficLog::LogRx(const uint8_t* bytes, int n) { LogReceived("Rx:", bytes, n); }

void TrafficLog::LogDiscarded(const uint8_t* bytes, int n) { LogReceived("Drop:", bytes, n); }

void TrafficLog::LogReceived(const char* head, const uint8_t* bytes, int n) {
  // Each line opens a new line unless the log is empty: the parser's
  // note that follows a line has no line end of its own.
  std::string text = receive_.TextLength() != 0 ? std::string("\r\n") + head : std::string(head);
  for (int i = 0; i < n; ++i) {
    HexByte(bytes[i], text);
    text += ' ';
  }
  TimeStamp(text);
  text += "\r\n";
  InsertLine(receive_, text);
}

void TrafficLog::LogFail(int32_t failures) {
  std::string text = "Fail(";
  FormatInt(failures, text);
  text += "):";
  TimeStamp(text);
  text += "\r\n";
  InsertLine(fail_, text);
}

// No limit is tested here; the note's length counts when the next line is appended.
void TrafficLog::InsertReceiveNote(const std::string& note) { receive_.Insert(note); }

void TrafficLog::TimeStamp(std::string& text) const {
  const UtcTime now = ShiftToConsoleZone(clock_.Now());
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
  text += kDigits[value >> 4];
  text += kDigits[value & 0x0F];
}

void TrafficLog::TwoDigit(int value, std::string& text) {
  // The remainder keeps the sign in C++, so 100 is added: -1 gives 99, and 123 gives 23.
  const int v = ((value % 100) + 100) % 100;  // never a character below "0"
  text += static_cast<char>('0' + v / 10);
  text += static_cast<char>('0' + v % 10);
}

void TrafficLog::LogLinkLost(const std::string& portName) {
  std::string text = "Lost(" + portName + "):";
  TimeStamp(text);
  text += "\r\n";
  InsertLine(fail_, text);
}

void TrafficLog::InsertLine(LogView& view, const std::string& text) {
  view.Insert(text);
  // The edits are kept small: one reaching the limit is emptied, the line
  // just written included.
  if (view.TextLength() >= kLogLimit) view.Clear();
}

}  // namespace zelvan
