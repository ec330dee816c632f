/*
 * Routes each log entry by its kind to one of three log views that share one printer, and answers
 * the text getters from the snapshot that Changed stored last.
 */
#include "CliConsoleView.h"

#include "console/ConsoleSnapshotKeeper.h"

namespace zelvan::cli {

CliConsoleView::CliConsoleView(CliPrinter& printer)
    : send_([&printer](std::string_view line) { printer.Log(line); }),
      receive_([&printer](std::string_view line) { printer.Log(line); }),
      fail_([&printer](std::string_view line) { printer.Log(line); }) {}

void CliConsoleView::Logged(LogKind log, const LogEntry& entry) {
  switch (log) {
    case LogKind::kSend: send_.Apply(entry); return;
    case LogKind::kReceive: receive_.Apply(entry); return;
    case LogKind::kFail: fail_.Apply(entry); return;
  }
}

std::string CliConsoleView::FailureRateText() const {
  // Loaded once into a local, so the null test and the read use the same pointer even if Changed
  // stores another meanwhile.
  const ConsoleSnapshotKeeper* snapshot = snapshot_.load();
  return snapshot == nullptr ? std::string() : snapshot->Read(LogMarks{}, UINT64_MAX).rate.value;
}

std::string CliConsoleView::StatusText() const {
  const ConsoleSnapshotKeeper* snapshot = snapshot_.load();
  return snapshot == nullptr ? std::string() : snapshot->Read(LogMarks{}, UINT64_MAX).status.value;
}

}  // namespace zelvan::cli
