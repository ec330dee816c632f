// zelvan-cli monitor: the console listening to a line another master
// drives. The port (or the two directions of a tap) is open read-only; the
// heard exchanges fill the console's records as its own transactions do,
// and at the end a summary says what only a listener can tell.
#pragma once

#include <string>

#include "CliOptions.h"
#include "CliPrinter.h"
#include "RunStop.h"
#include "console/ConsoleCore.h"
#include "insight/listen/ListenSummary.h"

namespace zelvan::cli {

class CliMonitor {
 public:
  CliMonitor(ConsoleCore& core, CliPrinter& printer, RunStop& stop)
      : core_(core), printer_(printer), stop_(stop) {}

  // Listens on the open port until a stop or --seconds, then prints the
  // summary: 0, or 1 when a second port would not open.
  int Run(const CliOptions& options);

  // The summary's lines, as printed at the end.
  static std::string SummaryText(const ListenSummarySnapshot& s, int baud, bool searched, uint64_t bytes);
  // The JSON report's "monitor" object.
  static std::string SummaryJson(const ListenSummarySnapshot& s, int baud, bool searched, uint64_t bytes);

 private:
  ConsoleCore& core_;
  CliPrinter& printer_;
  RunStop& stop_;
};

}  // namespace zelvan::cli
