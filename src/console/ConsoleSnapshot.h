// What the console shows, as one value a view reads when it is ready to
// draw: the four totals, the status box, the send button's enablings, the
// records the open sub-windows were last refreshed with, the line's losses
// and returns, and the three traffic logs as tails. Every part carries the
// revision at which it was last set (0: never), so a view draws only what
// moved since the revision it drew; a log entry carries its own sequence
// number within its log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/DeviceRecords.h"

namespace zelvan {

template <typename T>
struct Shown {
  T value{};
  uint64_t revision = 0;  // when it was last set, even to the same value
};

// One step of a traffic log, as the log wrote it.
struct LogEntry {
  enum class Kind {
    kLine,     // a whole line; a log reaching its limit is emptied after it
    kOwnLine,  // the same, on a new line unless the log is empty
    kNote,     // inserted as it is, with no line end and no check
    kClear,    // the log emptied
  };
  uint64_t seq = 0;
  Kind kind = Kind::kLine;
  std::string text;
};

// The latest entries of a log, oldest first, and where its last emptying
// falls as the log itself counted it (each line's length added up as an
// edit counts it). A view that drew up to `first` or later applies what it
// has not drawn, one entry after the other, with its own edit's length; a
// view behind `first` (a flood, or a view that starts late) empties its
// edit and starts from `restart`: what writing every line would have shown
// on an edit nobody touched.
struct LogTail {
  uint64_t first = 0;    // the oldest entry kept, or `next` when none is
  uint64_t restart = 0;  // the entry after the last emptying counted here
  uint64_t next = 0;     // the sequence number the next entry gets
  std::vector<LogEntry> entries;  // from the reader's mark, or from `restart`
};

struct ConsoleSnapshot {
  uint64_t revision = 0;
  Shown<std::string> status;
  Shown<uint32_t> sent;
  Shown<uint32_t> answered;
  Shown<uint32_t> failures;
  Shown<std::string> rate;
  uint64_t sendEnables = 0;  // times an attempt of ours ended: the button is enabled
  // After a decoded answer that asks for it, the records as it left them.
  Shown<DeviceRecords> alarmRecords;
  Shown<DeviceRecords> dataRecords;
  uint64_t losses = 0;  // times the port went away by itself
  uint64_t backs = 0;   // times a lost port that was tried again opened
  LogTail send;
  LogTail receive;
  LogTail fail;
};

// Where a view's logs stand: the sequence number each expects next.
struct LogMarks {
  uint64_t send = 0;
  uint64_t receive = 0;
  uint64_t fail = 0;
};

}  // namespace zelvan
