// The command line's output, written on a thread of its own so the line
// worker never waits for a terminal or a pipe. Traffic-log lines are
// gathered into one write once the oldest has waited kLogFlushMs: each
// write to a pipe wakes its reader, and fast mode's answers come tens of
// milliseconds apart. Other lines (reports, tables) go out at once, after
// every log line before them. A write that fails stops the run: nothing
// more could be reported.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "RunStop.h"
#include "util/WorkQueue.h"

namespace zelvan::cli {

class CliPrinter {
 public:
  // Too short for a person watching to notice; a handful of fast answers.
  static constexpr int kLogFlushMs = 100;

  CliPrinter(std::FILE* out, RunStop& stop);
  ~CliPrinter();  // writes out what is queued
  CliPrinter(const CliPrinter&) = delete;
  CliPrinter& operator=(const CliPrinter&) = delete;

  // A traffic-log line: printed unless the log is not shown. Any thread;
  // never waits.
  void Log(std::string_view line);
  // Off: the traffic log is kept from the output (a scan prints a table).
  void ShowLog(bool shown) { logShown_.store(shown); }
  // One line, flushed at once with the log lines before it; returns once
  // it is written (or has failed).
  void Line(std::string_view line);
  // Returns once every line before is written out.
  void Flush();

 private:
  using Clock = std::chrono::steady_clock;
  struct Item {
    std::string text;
    bool flush = false;  // write out everything up to here now
    bool line = true;    // false: only the flush
  };
  using Queue = WorkQueue<Item>;

  Queue::Wait Step(Queue& queue);
  void Write(const std::string& text);
  void FlushOut();

  std::FILE* out_;
  RunStop& stop_;
  std::atomic<bool> logShown_{true};
  // The worker sleeps with nothing to write: the next line wakes it.
  std::atomic<bool> idle_{true};
  // Worker only.
  bool unflushed_ = false;
  Clock::time_point firstUnflushed_;
  Queue queue_;
};

}  // namespace zelvan::cli
