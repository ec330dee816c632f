/*
 * Puts each line and its newline out under one mutex, so lines from several threads stay whole.
 * Once RunStop reports the output lost, nothing more is written.
 */
#include "CliPrinter.h"

#include <cerrno>

namespace zelvan::cli {

void CliPrinter::Log(std::string_view line) {
  if (logFile_ != nullptr) logFile_->Push(std::string(line));
  if (logShown_.load()) WriteLine(line, false);
}

void CliPrinter::Line(std::string_view line) { WriteLine(line, true); }

void CliPrinter::FlushIfDue(int afterMs) {
  // The lock is let go between the two calls; Flush checks unflushed_ again, so a flush by another
  // thread in between does no harm.
  if (Clock::now() >= FlushDue(afterMs)) Flush();
}

CliPrinter::Clock::time_point CliPrinter::FlushDue(int afterMs) {
  std::lock_guard lock(mutex_);
  return unflushed_ ? firstUnflushed_ + std::chrono::milliseconds(afterMs) : Clock::time_point::max();
}

void CliPrinter::Flush() {
  std::lock_guard lock(mutex_);
  if (!unflushed_ || stop_.OutputLost()) return;
  unflushed_ = false;
  errno = 0;
  if (std::fflush(out_) != 0) stop_.OutputFailed(errno);
}

void CliPrinter::WriteLine(std::string_view line, bool flush) {
  std::lock_guard lock(mutex_);
  if (stop_.OutputLost()) return;
  errno = 0;
  // A buffer that fills up is written out here, and its failure counts too.
  bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size() &&
                 std::fputc('\n', out_) != EOF;
  // Set only by the first waiting line: lines at 0, 40 and 80 ms are due together at 100.
  if (!flush && !unflushed_) firstUnflushed_ = Clock::now();
  unflushed_ = !flush;
  if (written && flush) written = std::fflush(out_) == 0;
  if (!written) stop_.OutputFailed(errno);
}

}  // namespace zelvan::cli
