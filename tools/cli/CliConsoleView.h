// The console's controls for the command line: the options stand for the
// port, baud and address boxes; the logs print their lines on stdout as
// they are written; the statistics are kept for the final report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "CliLogView.h"
#include "CliOptions.h"
#include "transaction/ConsoleView.h"

namespace zelvan::cli {

class CliConsoleView final : public ConsoleView {
 public:
  CliConsoleView(const CliOptions& options, std::FILE* out);

  std::string ReadAddressText() override { return options_.address; }
  std::string ReadPortName() override { return options_.port; }
  std::string ReadBaudText() override { return options_.baud; }

  void ShowStatus(const std::string& text) override;
  void ShowSentCount(uint32_t) override {}
  void ShowAnsweredCount(uint32_t) override {}
  void ShowFailureCount(uint32_t) override {}
  void ShowFailureRate(const std::string& text) override;
  void EnableSendButton() override {}

  LogView& SendLog() override { return send_; }
  LogView& ReceiveLog() override { return receive_; }
  LogView& FailRecord() override { return fail_; }

  void RefreshAlarmWindow() override {}
  void RefreshDataWindow() override {}

  // Sleeps the whole time: a signal must not shorten a transaction's wait,
  // or the answer would be missed and counted as a failure.
  void Wait(int ms) override;

  // One line on the output, flushed at once so a reader sees it live.
  void PrintLine(std::string_view line);

  // The text of the failure-rate box: empty until the first update.
  std::string FailureRateText() const;
  std::string StatusText() const;

 private:
  const CliOptions& options_;
  std::FILE* out_;
  std::mutex outMutex_;
  mutable std::mutex textMutex_;
  std::string failureRate_;
  std::string status_;
  CliLogView send_;
  CliLogView receive_;
  CliLogView fail_;
};

}  // namespace zelvan::cli
