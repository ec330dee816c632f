// A console view for tests: records what the core shows, from whichever
// thread shows it.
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

#include "console/ConsoleView.h"

namespace zelvan {
class ConsoleCore;
}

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
  // Boxes; set them before the core runs on other threads.
  std::string address = "01";
  std::string port;
  std::string baud = "9600";
  // Run on the calling thread: the device's chance to act during a wait,
  // and right after an attempt's parse.
  std::function<void(int ms)> onWait;
  std::function<void()> onEnableSend;

  Shown State();

  std::string ReadAddressText() override { return address; }
  std::string ReadPortName() override { return port; }
  std::string ReadBaudText() override { return baud; }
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
  void Wait(int ms) override;
  // The device plays as in Wait, then the wait ends at a whole frame or
  // after `ms`, as fast mode's does.
  void WaitForFrame(int ms, Link& link) override;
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
