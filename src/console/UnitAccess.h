// What a sub-window may do with the console: copy the records, change the
// settings kept for the next write, and make requests (a write). A request
// returns its reply at once; its transaction runs on the line worker after
// those queued before it, and the reply is finished there once it is over.
#pragma once

#include <functional>

#include "console/Command.h"
#include "console/Reply.h"
#include "protocol/DeviceRecords.h"
#include "util/UtcClock.h"

namespace zelvan {

class UnitAccess {
 public:
  virtual ~UnitAccess() = default;
  virtual DeviceRecords Snapshot() const = 0;
  virtual UtcTime Now() const = 0;
  virtual void EditSettings(const std::function<void(SettingValues&)>& edit) = 0;
  virtual Reply Submit(Command command) = 0;
};

}  // namespace zelvan
