// zelvan-cli scan: which addresses on the line answer. One attempt of
// 获取设备地址 (0x50) per address, in fast mode, then the protocol version
// (0x4F) and maker texts (0x51) of each unit found. The traffic log is kept
// from the output: the table (or the JSON) is what a scan prints.
#pragma once

#include <functional>
#include <vector>

#include "CliOptions.h"
#include "CliPrinter.h"
#include "RunStop.h"
#include "ScanReport.h"
#include "console/ConsoleCore.h"

namespace zelvan::cli {

class CliScan {
 public:
  // `ready` is asked before each transaction: it keeps the gap between
  // transactions and says false once the run is stopped.
  CliScan(ConsoleCore& core, CliPrinter& printer, RunStop& stop, std::function<bool()> ready)
      : core_(core), printer_(printer), stop_(stop), ready_(std::move(ready)) {}

  // 0 when a unit answered and every read of the units found was answered;
  // 1 otherwise. What was found before a stop is still printed.
  int Run(const CliOptions& options);

 private:
  // The addresses from `from` to `to` that answered their single attempt.
  std::vector<int> Sweep(const CliOptions& options);
  // The version and maker texts of the unit at `address`; false when a read failed.
  bool ReadUnit(ScanUnit& unit);
  void Print(const CliOptions& options, const std::vector<ScanUnit>& units);

  ConsoleCore& core_;
  CliPrinter& printer_;
  RunStop& stop_;
  std::function<bool()> ready_;
  int sweptTo_ = 0;  // the last address whose probe ran to its end
};

}  // namespace zelvan::cli
