// The console view for tests: what the core shows, read from its snapshot
// each time it changes, from whichever thread changes it, and the logs as
// their entries are written; with the boxes the window would read, and a
// clock for the core whose waits let the test play the unit instead of
// sleeping.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "console/ConsoleCore.h"
#include "console/ConsoleView.h"
#include "transaction/LineClock.h"

namespace zelvan::test {

// A log edit whose insertion point stays at the end of its text.
class FakeLog final : public LogView {
 public:
  // Each piece between line ends inserted is added to `ordered` after `name`.
  FakeLog(std::vector<std::string>* ordered = nullptr, std::string name = {})
      : ordered_(ordered), name_(std::move(name)) {}
  int TextLength() override;
  void Insert(const std::string& text) override;
  void Clear() override;
  std::string Text() const;
  std::vector<std::string> Lines() const;  // split at CR LF, empty pieces dropped
  std::vector<std::string> Inserts() const;  // every insertion, emptyings or not

 private:
  mutable std::mutex mutex_;
  std::string text_;
  std::vector<std::string> inserts_;
  std::vector<std::string>* ordered_;
  std::string name_;
};

struct Shown {
  std::string status, sent, answered, failures, rate;  // empty until first shown
  std::vector<std::string> statuses;  // every status shown, in order
  int sendEnabled = 0;
  int alarmRefreshes = 0;
  int dataRefreshes = 0;
  // "alarm:<entry 1>" and "data:<indoor temperature>", from the records
  // each refresh carried, in order.
  std::vector<std::string> refreshes;
  std::vector<int> waits;
};

class FakeView final : public ConsoleView {
 public:
  // Boxes, as the window would pass their values.
  std::string address = "01";
  std::string port;
  std::string baud = "9600";
  // Run on the calling thread: the device's chance to act during a wait,
  // right after an attempt's parse, and at each refresh.
  std::function<void(int ms)> onWait;
  std::function<void()> onEnableSend;
  std::function<void(const DeviceRecords&)> onAlarmRefresh;
  std::function<void(const DeviceRecords&)> onDataRefresh;
  // Each figure shown, as Events() tells it, before the hooks above.
  std::function<void(const std::string& event)> onShown;

  // The transaction's waits: each recorded and handed to onWait, none
  // slept; fast mode's then ends at a whole frame, as the link's does.
  class Clock final : public LineClock {
   public:
    explicit Clock(FakeView& view) : view_(view) {}
    void SleepUntil(TimePoint deadline, const std::stop_token& stop) override;
    bool WaitForFrame(Link& link, TimePoint deadline, const std::stop_token& stop) override;

   private:
    FakeView& view_;
  };
  Clock clock{*this};
  // A core whose transactions wait on `clock`.
  ConsoleCore::Options CoreOptions() {
    ConsoleCore::Options options;
    options.lineClock = &clock;
    return options;
  }
  // The address and port boxes as the window passes them: 1 opened.
  int OpenPort(ConsoleCore& core);

  Shown State() const;
  void Wait(int ms);
  int LinkLostReports() const { return linkLost_.load(); }
  // Every log's lines in the order they were written, each after
  // "send ", "recv " or "fail ": the one order a single output shows.
  std::vector<std::string> Ordered() const;
  // Every figure shown, in order: "Status:OK", "Sent:3", "Answered:3",
  // "Failures:0", "Rate:0.00" (a change's figures in that order).
  std::vector<std::string> Events() const;

  void Changed(const ConsoleSnapshotKeeper& snapshot) override;
  void Logged(LogKind log, const LogEntry& entry) override;

  FakeLog send{&ordered_, "send "}, receive{&ordered_, "recv "}, fail{&ordered_, "fail "};

 private:
  mutable std::mutex mutex_;
  Shown shown_;
  std::vector<std::string> events_;
  uint64_t seen_ = 0, enables_ = 0, losses_ = 0;  // what Changed saw last
  std::vector<std::string> ordered_;  // under the logs' own locks, one log at a time
  std::atomic<int> linkLost_{0};
};

}  // namespace zelvan::test
