// The line's clock for a script: the steady clock and the link's waits,
// with the output's turn before each. Before the line worker sleeps it
// writes out the log lines that are due, so a reader sees the request
// while its answer is waited for; a long fast-mode wait is cut into slices
// for the same reason. The waits themselves stay the clock's and the
// link's, ended at once by the core's stop.
#pragma once

#include "CliPrinter.h"
#include "transaction/LineClock.h"

namespace zelvan::cli {

class CliLineClock final : public LineClock {
 public:
  explicit CliLineClock(CliPrinter& printer) : printer_(printer) {}

  void SleepUntil(TimePoint deadline, const std::stop_token& stop) override;
  bool WaitForFrame(Link& link, TimePoint deadline, const std::stop_token& stop) override;
  // Only after an unanswered attempt, and as long as a wait: the log goes out first.
  bool WaitForBytes(Link& link, TimePoint deadline, const std::stop_token& stop) override;

 private:
  CliPrinter& printer_;
};

}  // namespace zelvan::cli
