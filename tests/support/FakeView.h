// A console view for tests: records what the core shows, from whichever
// thread shows it; with the boxes the window would read, and a clock for
// the core whose waits let the test play the unit instead of sleeping.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/ConsoleCore.h"
#include "console/ConsoleView.h"
#include "transaction/LineClock.h"

namespace zelvan::test {

class FakeLog final : public LogView {
 public:
  int TextLength() override;
  void Insert(const std::string& text) override;
  void Clear() override;
  std::string Text();
  std::vector<std::string> Lines();  // split at CR LF, empty pieces dropped

 private:
  std::mutex mutex_;
  std::string text_;
};

struct Shown {
  std::string status, sent, answered, failures, rate;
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
  // and right after an attempt's parse.
  std::function<void(int ms)> onWait;
  std::function<void()> onEnableSend;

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

  Shown State();

  void ShowStatus(const std::string& text) override;
  void ShowSentCount(uint32_t n) override;
  void ShowAnsweredCount(uint32_t n) override;
  void ShowFailureCount(uint32_t n) override;
  void ShowFailureRate(const std::string& text) override;
  void EnableSendButton() override;
  LogView& SendLog() override { return send; }
  LogView& ReceiveLog() override { return receive; }
  LogView& FailRecord() override { return fail; }
  void RefreshAlarmWindow(const DeviceRecords& records) override;
  void RefreshDataWindow(const DeviceRecords& records) override;
  void Wait(int ms);
  void LinkLost() override { ++linkLost_; }
  int LinkLostReports() const { return linkLost_.load(); }

  FakeLog send, receive, fail;

 private:
  void Apply(const std::function<void(Shown&)>& change);

  std::mutex mutex_;
  Shown shown_;
  std::atomic<int> linkLost_{0};
};

}  // namespace zelvan::test
