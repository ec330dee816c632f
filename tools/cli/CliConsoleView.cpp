#include "CliConsoleView.h"

#include <cerrno>
#include <ctime>

namespace zelvan::cli {

CliConsoleView::CliConsoleView(const CliOptions& options, std::FILE* out)
    : options_(options),
      out_(out),
      send_([this](std::string_view line) { PrintLine(line); }),
      receive_([this](std::string_view line) { PrintLine(line); }),
      fail_([this](std::string_view line) { PrintLine(line); }) {}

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

void CliConsoleView::Wait(int ms) {
  if (ms <= 0) return;
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += ms / 1000;
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  // An absolute deadline, so an interrupted sleep resumes without drift.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void CliConsoleView::PrintLine(std::string_view line) {
  std::lock_guard lock(outMutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace zelvan::cli
