// One traffic-log edit, as the log writes it.
#pragma once

#include <string>

#include "console/ConsoleSnapshot.h"

namespace zelvan {

inline constexpr int kLogLimit = 1024;  // a log reaching this is emptied

class LogView {
 public:
  virtual ~LogView() = default;
  // Length in GBK bytes: a non-ASCII character counts 2.
  virtual int TextLength() = 0;
  // Inserts UTF-8 text at the insertion point, replacing any selection.
  virtual void Insert(const std::string& text) = 0;
  virtual void Clear() = 0;

  // A whole line of the traffic log. The edits are kept small: one reaching
  // the limit is emptied, the line just written included. The length is
  // read where the text is, so whatever the operator did to it counts.
  virtual void AppendLine(const std::string& line) {
    Insert(line);
    if (TextLength() >= kLogLimit) Clear();
  }
  // The same, opening a new line unless the edit is empty: the parser's
  // note before it has no line end of its own.
  virtual void AppendOwnLine(const std::string& line) {
    AppendLine(TextLength() != 0 ? "\r\n" + line : line);
  }

  // Writes `entry` as the log wrote it.
  void Apply(const LogEntry& entry) {
    switch (entry.kind) {
      case LogEntry::Kind::kLine: AppendLine(entry.text); return;
      case LogEntry::Kind::kOwnLine: AppendOwnLine(entry.text); return;
      case LogEntry::Kind::kNote: Insert(entry.text); return;
      case LogEntry::Kind::kClear: Clear(); return;
    }
  }
};

}  // namespace zelvan
