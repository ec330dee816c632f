// The console's controls for one line of a test plan on the command line:
// the port and baud are the plan's, the address box goes unread (the plan
// names each unit), and the traffic log is not printed (the table is; the
// frames go into --record's files). Waits end early and transactions make
// no further attempt once the run is stopped hard or the port went away.
#pragma once

#include <functional>
#include <string>

#include "WakeEvent.h"
#include "console/ConsoleView.h"

namespace zelvan::cli {

class PlanConsoleView final : public ConsoleView {
 public:
  // `stopFd` becomes readable on a hard stop; `stopped` says whether it came.
  PlanConsoleView(std::string port, int baud, int stopFd, std::function<bool()> stopped)
      : port_(std::move(port)), baud_(std::to_string(baud)), stopFd_(stopFd),
        stopped_(std::move(stopped)) {}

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
  // Receive thread: ends a fixed wait, which then finds the port lost.
  void LinkLost() override { lost_.Notify(); }

  void Wait(int ms) override;
  void WaitForFrame(int ms, Link& link) override;
  void WaitForBytes(int ms, Link& link) override;
  bool StopRequested() override { return stopped_(); }

 private:
  class Unprinted final : public LogView {
   public:
    int TextLength() override { return 0; }
    void Insert(const std::string&) override {}
    void Clear() override {}
  };

  std::string port_;
  std::string baud_;
  int stopFd_;
  std::function<bool()> stopped_;
  WakeEvent lost_;
  Unprinted log_;
};

}  // namespace zelvan::cli
