// The commands of zelvan-cli, each carried out by the console core exactly
// as the window's buttons do it.
#pragma once

#include <string>
#include <vector>

#include "CliConsoleView.h"
#include "CliOptions.h"
#include "SignalWatch.h"
#include "transaction/ConsoleCore.h"

namespace zelvan::cli {

class CliCommands {
 public:
  CliCommands(ConsoleCore& core, CliConsoleView& view, SignalWatch& signals)
      : core_(core), view_(view), signals_(signals) {}

  // Runs the command of `options` on the open port: 0 when every
  // transaction was answered, 1 when one failed.
  int Run(const CliOptions& options);

 private:
  int Send(uint8_t code);
  int ReadInfo();
  int Poll(int cycles);
  int SetParam(const std::string& name, const std::string& valueText);
  int SetClock(const std::vector<std::string>& fields);
  int Power(bool on);

  ConsoleCore& core_;
  CliConsoleView& view_;
  SignalWatch& signals_;
};

}  // namespace zelvan::cli
