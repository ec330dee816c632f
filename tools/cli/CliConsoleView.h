// The console's controls for the command line: the options stand for the
// port, baud and address boxes; the logs print their lines on stdout as
// they are written; the statistics are kept for the final report. Waits end
// early, and transactions make no further attempt, once the run is stopped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "CliLogView.h"
#include "CliOptions.h"
#include "RunStop.h"
#include "WakeEvent.h"
#include "console/ConsoleView.h"

namespace zelvan::cli {

class CliConsoleView final : public ConsoleView {
 public:
  CliConsoleView(const CliOptions& options, std::FILE* out, RunStop& stop);

  std::string ReadAddressText() override;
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

  void RefreshAlarmWindow(const DeviceRecords&) override {}
  void RefreshDataWindow(const DeviceRecords&) override {}
  // Receive thread: ends a fixed wait, which then finds the port lost (a
  // fast wait reads the line and sees the hang-up itself).
  void LinkLost() override { lost_.Notify(); }

  // Ends at once on a stop: at a low baud one wait can last minutes, and
  // a lost port will not bring an answer.
  void Wait(int ms) override {
    FlushLog();
    stop_.Sleep(ms, lost_.Fd());
  }
  // Fast mode: the link's own wait, which a signal or the line going
  // also ends, and which a long wait's log lines interrupt (PrintLog).
  void WaitForFrame(int ms, Link& link) override;
  // The quiet-line guard: as WaitForFrame, over at the first byte.
  void WaitForBytes(int ms, Link& link) override;
  // The log lines due go out first: a line that cannot be written stops
  // the run.
  bool StopRequested() override {
    FlushLogIfDue();
    return stop_.Requested();
  }

  // The address box as a scan sets it, for each address in turn.
  void SetAddressText(const std::string& text);
  // Off: the traffic log is kept from the output (a scan prints a table).
  void ShowLog(bool shown) { logShown_ = shown; }

  // One line on the output, flushed at once (with any log line before
  // it) so a reader sees it live. A failed write stops the run: nothing
  // more could be reported.
  void PrintLine(std::string_view line);

  // A traffic-log line: printed unless the log is not shown. Lines go out
  // together, in one write: before a fixed wait, and in fast mode between
  // two transactions once the oldest of them has waited kLogFlushMs (within
  // a long wait, kLogFlushLongWaitMs). Each write to a pipe wakes its
  // reader, and fast mode's answers come tens of milliseconds apart.
  void PrintLog(std::string_view line);
  // Writes out the log lines not yet written; a failure stops the run.
  void FlushLog();
  // FlushLog once the oldest line not yet written has waited kLogFlushMs.
  void FlushLogIfDue();

  // The text of the failure-rate box: empty until the first update.
  std::string FailureRateText() const;
  std::string StatusText() const;

 private:
  using Clock = std::chrono::steady_clock;
  // Too short for a person watching to notice; a handful of fast answers.
  static constexpr int kLogFlushMs = 100;
  // A wait is cut short for the log only when this is at stake (a silent
  // unit, a low baud): waking one more time per flush costs about as much
  // as the answer itself.
  static constexpr int kLogFlushLongWaitMs = 500;

  void WriteLine(std::string_view line, bool flush);
  // When the oldest line not yet written will have waited `afterMs`; max
  // when none waits.
  Clock::time_point LogFlushDue(int afterMs);

  const CliOptions& options_;
  std::FILE* out_;
  RunStop& stop_;
  WakeEvent lost_;
  std::atomic<bool> logShown_{true};
  std::mutex outMutex_;
  bool unflushed_ = false;  // log lines wait in out_'s buffer
  Clock::time_point firstUnflushed_;
  mutable std::mutex textMutex_;
  std::string failureRate_;
  std::string status_;
  std::string address_;
  CliLogView send_;
  CliLogView receive_;
  CliLogView fail_;
};

}  // namespace zelvan::cli
