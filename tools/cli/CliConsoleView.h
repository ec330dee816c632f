// The console's controls for the command line: the options stand for the
// port, baud and address boxes; the logs print their lines on stdout as
// they are written; the statistics are kept for the final report. Waits end
// early, and transactions make no further attempt, once the run is stopped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "CliLogView.h"
#include "CliOptions.h"
#include "RunStop.h"
#include "transaction/ConsoleView.h"

namespace zelvan::cli {

class CliConsoleView final : public ConsoleView {
 public:
  CliConsoleView(const CliOptions& options, std::FILE* out, RunStop& stop);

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

  // Ends at once on a stop: at a low baud one wait can last minutes, and
  // a lost port will not bring an answer.
  void Wait(int ms) override { stop_.Sleep(ms); }
  bool StopRequested() override { return stop_.Requested(); }

  // One line on the output, flushed at once so a reader sees it live. A
  // failed write stops the run: nothing more could be reported.
  void PrintLine(std::string_view line);

  // The text of the failure-rate box: empty until the first update.
  std::string FailureRateText() const;
  std::string StatusText() const;

 private:
  const CliOptions& options_;
  std::FILE* out_;
  RunStop& stop_;
  std::mutex outMutex_;
  mutable std::mutex textMutex_;
  std::string failureRate_;
  std::string status_;
  CliLogView send_;
  CliLogView receive_;
  CliLogView fail_;
};

}  // namespace zelvan::cli
