// A console view that shows nothing: the poll cycle's timing without a
// terminal's cost.
#pragma once

#include <string>

#include "console/ConsoleView.h"

namespace zelvan::bench {

class QuietConsoleView final : public ConsoleView {
 public:
  LogView& SendLog() override { return log_; }
  LogView& ReceiveLog() override { return log_; }
  LogView& FailRecord() override { return log_; }

 private:
  struct NullLog final : LogView {
    int TextLength() override { return 0; }
    void Insert(const std::string&) override {}
    void Clear() override {}
  };

  NullLog log_;
};

}  // namespace zelvan::bench
