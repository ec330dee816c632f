#include "CliConsoleView.h"

#include <cerrno>

namespace zelvan::cli {

CliConsoleView::CliConsoleView(const CliOptions& options, std::FILE* out, RunStop& stop)
    : options_(options),
      out_(out),
      stop_(stop),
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

void CliConsoleView::PrintLine(std::string_view line) {
  std::lock_guard lock(outMutex_);
  if (stop_.OutputLost()) return;
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size() &&
                       std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
  if (!written) stop_.OutputFailed(errno);
}

}  // namespace zelvan::cli
