// The commands of zelvan-cli, each carried out by the console core exactly
// as the window's buttons do it.
#pragma once

#include <string>
#include <vector>

#include "CliOptions.h"
#include "CliPrinter.h"
#include "RunStop.h"
#include "console/ConsoleCore.h"

namespace zelvan::cli {

class CliCommands {
 public:
  CliCommands(ConsoleCore& core, CliPrinter& printer, RunStop& stop)
      : core_(core), printer_(printer), stop_(stop) {}

  // Runs the command of `options` on the open port: 0 when every
  // transaction it ran was answered, 1 when one failed. A stop ends the
  // command before its next transaction; the one under way ends after its
  // attempt under way and counts as failed unless that was answered.
  int Run(const CliOptions& options);

 private:
  // Before each transaction: false when the run is stopped (nothing more
  // is sent). The core keeps the gap between transactions.
  bool Ready();
  // One transaction, unless the run is stopped: then nothing is sent and
  // the command's transaction counts as not answered.
  int Transact(uint8_t cid2);
  int Send(uint8_t code);
  int ReadInfo();
  int Poll(int cycles);
  // The values were checked when the command line was read.
  int SetParam(const std::string& name, int16_t value);
  int SetClock(const CliOptions& options);
  int Power(bool on);

  ConsoleCore& core_;
  CliPrinter& printer_;
  RunStop& stop_;
};

}  // namespace zelvan::cli
