#include "CliConsoleView.h"

namespace zelvan::cli {

CliConsoleView::CliConsoleView(CliPrinter& printer)
    : send_([&printer](std::string_view line) { printer.Log(line); }),
      receive_([&printer](std::string_view line) { printer.Log(line); }),
      fail_([&printer](std::string_view line) { printer.Log(line); }) {}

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

}  // namespace zelvan::cli
