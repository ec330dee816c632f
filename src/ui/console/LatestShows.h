// What the line worker last asked the console to show, kept as the latest
// value of each control: the window takes it at its own pace, so however
// fast transactions come, nothing piles up and nothing shown is stale.
// Any thread; never waits for the window.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "protocol/DeviceRecords.h"

namespace zelvan {

class LatestShows {
 public:
  struct Shows {
    std::optional<std::string> status;
    std::optional<uint32_t> sent;
    std::optional<uint32_t> answered;
    std::optional<uint32_t> failures;
    std::optional<std::string> rate;
    bool enableSend = false;
    // The records of the last answer for each open window to show.
    std::optional<DeviceRecords> alarmRecords;
    std::optional<DeviceRecords> dataRecords;
  };

  // `wake` is called, outside the lock, whenever something changes.
  explicit LatestShows(std::function<void()> wake = {});

  // Changes what will be shown with `edit`, under the lock.
  void Update(const std::function<void(Shows&)>& edit);
  // What changed since the last call.
  Shows Take();

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  Shows shows_;
};

}  // namespace zelvan
