// The command line's output. Traffic-log lines wait in the output's buffer
// and go out together, in one write: before the line worker sleeps through
// a fixed wait, and in fast mode once the oldest has waited kLogFlushMs
// (within a long wait, kLogFlushLongWaitMs). Each write to a pipe wakes its
// reader, and fast mode's answers come tens of milliseconds apart; writing
// from the worker itself, just before it sleeps anyway, costs no hand-over
// to another thread. Other lines (reports, tables) go out at once, after
// every log line before them. A write that fails stops the run: nothing
// more could be reported.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "RunStop.h"
#include "util/RotatingLogFile.h"

namespace zelvan::cli {

class CliPrinter {
 public:
  using Clock = std::chrono::steady_clock;
  // Too short for a person watching to notice; a handful of fast answers.
  static constexpr int kLogFlushMs = 100;
  // A wait is cut short for the log only when this is at stake (a silent
  // unit, a low baud): waking one more time per flush costs about as much
  // as the answer itself.
  static constexpr int kLogFlushLongWaitMs = 500;

  CliPrinter(std::FILE* out, RunStop& stop) : out_(out), stop_(stop) {}

  // A traffic-log line: printed unless the log is not shown, and queued
  // for the log file when there is one.
  void Log(std::string_view line);
  // --log FILE: every traffic-log line goes to `file` too (shown or not);
  // set before the first line.
  void SetLogFile(RotatingLogFile* file) { logFile_ = file; }
  // Off: the traffic log is kept from the output (a scan prints a table).
  void ShowLog(bool shown) { logShown_.store(shown); }
  // One line, flushed at once with any log line before it.
  void Line(std::string_view line);
  // Writes out the log lines not yet written.
  void Flush();
  // Flush() once the oldest line not yet written has waited `afterMs`.
  void FlushIfDue(int afterMs = kLogFlushMs);
  // When the oldest line not yet written will have waited `afterMs`; max
  // when none waits.
  Clock::time_point FlushDue(int afterMs);

 private:
  void WriteLine(std::string_view line, bool flush);

  std::FILE* out_;
  RunStop& stop_;
  std::atomic<bool> logShown_{true};
  RotatingLogFile* logFile_ = nullptr;
  std::mutex mutex_;
  bool unflushed_ = false;  // log lines wait in out_'s buffer
  Clock::time_point firstUnflushed_;
};

}  // namespace zelvan::cli
