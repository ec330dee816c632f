// The console's view for one line of a test plan on the command line: the
// traffic log is not printed (the table is; the frames go into --record's
// files), and nothing else is shown.
#pragma once

#include <string>

#include "console/ConsoleView.h"

namespace zelvan::cli {

class PlanConsoleView final : public ConsoleView {
 public:
  LogView& SendLog() override { return log_; }
  LogView& ReceiveLog() override { return log_; }
  LogView& FailRecord() override { return log_; }

 private:
  class Unprinted final : public LogView {
   public:
    int TextLength() override { return 0; }
    void Insert(const std::string&) override {}
    void Clear() override {}
  };

  Unprinted log_;
};

}  // namespace zelvan::cli
