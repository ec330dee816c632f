// A console view that shows nothing: the poll cycle's timing without a
// terminal's cost.
#pragma once

#include <string>

#include "console/ConsoleView.h"

namespace zelvan::bench {

class QuietConsoleView final : public ConsoleView {
 public:
  void ShowStatus(const std::string&) override {}
  void ShowSentCount(uint32_t) override {}
  void ShowAnsweredCount(uint32_t) override {}
  void ShowFailureCount(uint32_t) override {}
  void ShowFailureRate(const std::string&) override {}
  void EnableSendButton() override {}
  LogView& SendLog() override { return log_; }
  LogView& ReceiveLog() override { return log_; }
  LogView& FailRecord() override { return log_; }
  void RefreshAlarmWindow(const DeviceRecords&) override {}
  void RefreshDataWindow(const DeviceRecords&) override {}

 private:
  struct NullLog final : LogView {
    int TextLength() override { return 0; }
    void Insert(const std::string&) override {}
    void Clear() override {}
  };

  NullLog log_;
};

}  // namespace zelvan::bench
