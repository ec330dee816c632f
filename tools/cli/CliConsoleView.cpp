#include "CliConsoleView.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace zelvan::cli {

CliConsoleView::CliConsoleView(const CliOptions& options, std::FILE* out, RunStop& stop)
    : options_(options),
      out_(out),
      stop_(stop),
      address_(options.address),
      send_([this](std::string_view line) { PrintLog(line); }),
      receive_([this](std::string_view line) { PrintLog(line); }),
      fail_([this](std::string_view line) { PrintLog(line); }) {}

std::string CliConsoleView::ReadAddressText() {
  std::lock_guard lock(textMutex_);
  return address_;
}

void CliConsoleView::SetAddressText(const std::string& text) {
  std::lock_guard lock(textMutex_);
  address_ = text;
}

void CliConsoleView::WaitForFrame(int ms, Link& link) {
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    FlushLogIfDue();
    const Clock::time_point flushAt = LogFlushDue(kLogFlushLongWaitMs);
    if (link.WaitForFrame(std::min(until, flushAt), stop_.SignalFd())) return;
    // Over, a signal, the line gone, or the log's time to go out.
    if (Clock::now() >= until || stop_.Requested()) return;
  }
}

// Only after an unanswered attempt, and as long as a wait: the log goes out first.
void CliConsoleView::WaitForBytes(int ms, Link& link) {
  FlushLog();
  link.WaitForBytes(Clock::now() + std::chrono::milliseconds(ms), stop_.SignalFd());
}

void CliConsoleView::PrintLog(std::string_view line) {
  if (logShown_) WriteLine(line, false);
}

void CliConsoleView::ShowStatus(const std::string& text) {
  std::lock_guard lock(textMutex_);
  status_ = text;
}

void CliConsoleView::ShowFailureRate(const std::string& text) {
  std::lock_guard lock(textMutex_);
  failureRate_ = text;
}

std::string CliConsoleView::FailureRateText() const {
  std::lock_guard lock(textMutex_);
  return failureRate_;
}

std::string CliConsoleView::StatusText() const {
  std::lock_guard lock(textMutex_);
  return status_;
}

void CliConsoleView::PrintLine(std::string_view line) { WriteLine(line, true); }

void CliConsoleView::FlushLogIfDue() {
  if (Clock::now() >= LogFlushDue(kLogFlushMs)) FlushLog();
}

CliConsoleView::Clock::time_point CliConsoleView::LogFlushDue(int afterMs) {
  std::lock_guard lock(outMutex_);
  return unflushed_ ? firstUnflushed_ + std::chrono::milliseconds(afterMs)
                    : Clock::time_point::max();
}

void CliConsoleView::FlushLog() {
  std::lock_guard lock(outMutex_);
  if (!unflushed_ || stop_.OutputLost()) return;
  unflushed_ = false;
  errno = 0;
  if (std::fflush(out_) != 0) stop_.OutputFailed(errno);
}

void CliConsoleView::WriteLine(std::string_view line, bool flush) {
  std::lock_guard lock(outMutex_);
  if (stop_.OutputLost()) return;
  errno = 0;
  // A buffer that fills up is written out here, and its failure counts too.
  bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size() &&
                 std::fputc('\n', out_) != EOF;
  if (!flush && !unflushed_) firstUnflushed_ = Clock::now();
  unflushed_ = !flush;
  if (written && flush) written = std::fflush(out_) == 0;
  if (!written) stop_.OutputFailed(errno);
}

}  // namespace zelvan::cli
