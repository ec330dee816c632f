// What the console shows, for the command line: each traffic-log entry is
// printed through the printer as it is written, in the records' order; the
// failure rate and status are read from the snapshot for the final report;
// the counts and windows are not shown.
#pragma once

#include <atomic>
#include <string>

#include "CliLogView.h"
#include "CliPrinter.h"
#include "console/ConsoleView.h"

namespace zelvan::cli {

class CliConsoleView final : public ConsoleView {
 public:
  explicit CliConsoleView(CliPrinter& printer);

  void Changed(const ConsoleSnapshotKeeper& snapshot) override { snapshot_.store(&snapshot); }
  void Logged(LogKind log, const LogEntry& entry) override;

  // The text of the failure-rate box: empty until the first update.
  std::string FailureRateText() const;
  std::string StatusText() const;

 private:
  std::atomic<const ConsoleSnapshotKeeper*> snapshot_{nullptr};  // known from its first change
  CliLogView send_;
  CliLogView receive_;
  CliLogView fail_;
};

}  // namespace zelvan::cli
