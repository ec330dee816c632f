#include "CliConsoleView.h"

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

void CliConsoleView::WaitForFrame(int ms, RxRingBuffer& rx) {
  if (wake_.Fd() < 0) return stop_.Sleep(ms);  // no early end, but still the whole wait
  if (!listening_) {
    rx.SetFrameListener([this] { wake_.Notify(); });
    listening_ = true;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  FlushLog();
  for (;;) {
    // Drained before looking: a frame completed after the look notifies anew.
    wake_.Drain();
    if (rx.HoldsFrame() || stop_.RequestedOrLost()) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    stop_.SleepUntilWoken(static_cast<int>(left), wake_.Fd());
  }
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
  unflushed_ = !flush;
  if (written && flush) written = std::fflush(out_) == 0;
  if (!written) stop_.OutputFailed(errno);
}

}  // namespace zelvan::cli
