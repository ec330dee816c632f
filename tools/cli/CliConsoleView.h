// What the console shows, for the command line: the logs print their lines
// through the printer as they are written; the failure rate and status are
// kept for the final report; the counts and windows are not shown.
#pragma once

#include <mutex>
#include <string>

#include "CliLogView.h"
#include "CliPrinter.h"
#include "console/ConsoleView.h"

namespace zelvan::cli {

class CliConsoleView final : public ConsoleView {
 public:
  explicit CliConsoleView(CliPrinter& printer);

  void ShowStatus(const std::string& text) override;
  void ShowFailureRate(const std::string& text) override;

  LogView& SendLog() override { return send_; }
  LogView& ReceiveLog() override { return receive_; }
  LogView& FailRecord() override { return fail_; }

  // The text of the failure-rate box: empty until the first update.
  std::string FailureRateText() const;
  std::string StatusText() const;

 private:
  mutable std::mutex textMutex_;
  std::string failureRate_;
  std::string status_;
  CliLogView send_;
  CliLogView receive_;
  CliLogView fail_;
};

}  // namespace zelvan::cli
