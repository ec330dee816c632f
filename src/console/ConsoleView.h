// What a view of the console is told at once, on the thread that changed
// it (the line worker; the clearing thread for a clear), in the order
// things happened: that the snapshot moved on, and each traffic-log entry
// as it is written. Neither may wait for the thread that owns the view: a
// window asks for its next frame and reads the snapshot then; a printer
// prints the entry. A view that shows nothing is this class itself.
#pragma once

#include "console/ConsoleSnapshot.h"

namespace zelvan {

class ConsoleSnapshotKeeper;

enum class LogKind { kSend, kReceive, kFail };

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;

  // `snapshot` holds a later revision; it may be read now or later, from
  // any thread, and outlives the view's use of it.
  virtual void Changed(const ConsoleSnapshotKeeper& /*snapshot*/) {}
  // One entry of one log, just written (before Changed tells of it).
  virtual void Logged(LogKind /*log*/, const LogEntry& /*entry*/) {}
};

}  // namespace zelvan
