#include "CliPrinter.h"

#include <cerrno>

namespace zelvan::cli {

// Nothing is ever dropped: the output is the run's record.
CliPrinter::CliPrinter(std::FILE* out, RunStop& stop) : out_(out), stop_(stop) {
  queue_.Start([this](Queue& queue) { return Step(queue); });
}

CliPrinter::~CliPrinter() { queue_.Stop(); }

// Queued quietly while the worker waits for the oldest line's time anyway;
// the first line after a write wakes it to start that wait.
void CliPrinter::Log(std::string_view line) {
  if (!logShown_.load()) return;
  queue_.PushQuietly(Item{std::string(line), false, true});
  if (idle_.exchange(false)) queue_.Nudge();
}

void CliPrinter::Line(std::string_view line) {
  queue_.Push(Item{std::string(line), true, true});
  queue_.Settle();
}

void CliPrinter::Flush() {
  queue_.Push(Item{std::string(), true, false});
  queue_.Settle();
}

CliPrinter::Queue::Wait CliPrinter::Step(Queue& queue) {
  for (;;) {
    while (std::optional<Item> item = queue.TryPop()) {
      if (item->line) Write(item->text);
      if (item->flush) FlushOut();
    }
    if (!unflushed_) {
      // Idle: a line queued from here on wakes the worker.
      idle_.store(true);
      if (queue.Size() == 0 || !idle_.exchange(false)) return std::nullopt;
      continue;
    }
    const Clock::duration left = firstUnflushed_ + std::chrono::milliseconds(kLogFlushMs) - Clock::now();
    if (left <= Clock::duration::zero() || queue.Stopping()) {
      FlushOut();
      continue;
    }
    return std::chrono::ceil<std::chrono::milliseconds>(left);
  }
}

void CliPrinter::Write(const std::string& text) {
  if (stop_.OutputLost()) return;
  errno = 0;
  // A buffer that fills up is written out here, and its failure counts too.
  const bool written = std::fwrite(text.data(), 1, text.size(), out_) == text.size() &&
                       std::fputc('\n', out_) != EOF;
  if (!unflushed_) firstUnflushed_ = Clock::now();
  unflushed_ = true;
  if (!written) stop_.OutputFailed(errno);
}

void CliPrinter::FlushOut() {
  if (!unflushed_) return;
  unflushed_ = false;
  if (stop_.OutputLost()) return;
  errno = 0;
  if (std::fflush(out_) != 0) stop_.OutputFailed(errno);
}

}  // namespace zelvan::cli
