// A console view that shows nothing and waits for real: the poll cycle's
// timing without a terminal's cost.
#pragma once

#include <string>

#include "console/ConsoleView.h"

namespace zelvan::bench {

class QuietConsoleView final : public ConsoleView {
 public:
  explicit QuietConsoleView(std::string port, std::string baud = "9600")
      : port_(std::move(port)), baud_(std::move(baud)) {}

  std::string ReadAddressText() override { return "01"; }
  std::string ReadPortName() override { return port_; }
  std::string ReadBaudText() override { return baud_; }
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
  void Wait(int ms) override;

 private:
  struct NullLog final : LogView {
    int TextLength() override { return 0; }
    void Insert(const std::string&) override {}
    void Clear() override {}
  };

  std::string port_;
  std::string baud_;
  NullLog log_;
};

}  // namespace zelvan::bench
