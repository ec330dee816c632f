#include "util/RotatingLogFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zelvan {

RotatingLogFile::RotatingLogFile(Settings settings)
    : settings_(std::move(settings)), queue_(Queue::FullPolicy{settings_.queueLines, {}}) {}

RotatingLogFile::~RotatingLogFile() { Stop(); }

bool RotatingLogFile::Start(std::string& error) {
  file_ = std::fopen(settings_.path.c_str(), "a");
  if (file_ == nullptr) {
    error = "cannot write the traffic log " + settings_.path + ": " + std::strerror(errno);
    return false;
  }
  // Only a file of its own rotates: renaming /dev/stdout or a pipe's name
  // would take it from whoever else uses it.
  struct stat st {};
  regular_ = fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
  if (regular_) size_ = static_cast<uint64_t>(st.st_size);
  queue_.Start([this](Queue& queue) { return WriteQueued(queue); });
  return true;
}

void RotatingLogFile::Push(std::string line) { queue_.Push(std::move(line)); }

void RotatingLogFile::Stop() {
  if (stopped_) return;
  stopped_ = true;
  queue_.Stop();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// A batch at a time, flushed once: a line rate of thousands a second costs
// a write per wake, not per line. A lost line is told at once; what the
// batch wrote after it is told by the flush, so a file that can be written
// again within one batch (the disk freed meanwhile) is told so.
RotatingLogFile::Queue::Wait RotatingLogFile::WriteQueued(Queue& queue) {
  bool wrote = false;  // since the batch began, or its last lost line
  while (std::optional<std::string> line = queue.TryPop()) {
    errno = 0;
    wrote = Write(*line);
    if (wrote) continue;
    const int error = errno;
    if (file_ != nullptr) std::clearerr(file_);  // the next line tries afresh
    Outcome(false, error);
  }
  if (wrote && file_ != nullptr) {
    errno = 0;
    const bool ok = std::fflush(file_) == 0;
    const int error = errno;
    std::clearerr(file_);  // the next batch tries afresh
    Outcome(ok, error);
  }
  if (!saidDropped_ && queue.Dropped() > 0 && settings_.told) {
    saidDropped_ = true;
    settings_.told("the traffic log " + settings_.path +
                   " fell behind the line: its oldest waiting lines were dropped");
  }
  return std::nullopt;
}

bool RotatingLogFile::Write(const std::string& line) {
  const uint64_t bytes = line.size() + 1;
  if (file_ != nullptr && regular_ && size_ > 0 && size_ + bytes > settings_.maxBytes) Rotate();
  if (file_ == nullptr) Reopen();
  if (file_ == nullptr) return false;
  const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                  std::fputc('\n', file_) != EOF;
  if (ok) size_ += bytes;
  return ok;
}

// FILE.keep goes; each FILE.k becomes FILE.k+1; FILE becomes FILE.1; a new
// FILE is opened with the next line.
void RotatingLogFile::Rotate() {
  std::fclose(file_);
  file_ = nullptr;
  const std::string& base = settings_.path;
  const auto numbered = [&base](int k) { return base + "." + std::to_string(k); };
  if (settings_.keep >= 1) {
    std::remove(numbered(settings_.keep).c_str());
    for (int k = settings_.keep - 1; k >= 1; --k) std::rename(numbered(k).c_str(), numbered(k + 1).c_str());
    std::rename(base.c_str(), numbered(1).c_str());
  } else {
    std::remove(base.c_str());
  }
}

// After a rotation, or a file that could not be opened: tried again with
// each line until it opens.
void RotatingLogFile::Reopen() {
  file_ = std::fopen(settings_.path.c_str(), "a");
  struct stat st {};
  size_ = file_ != nullptr && fstat(fileno(file_), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void RotatingLogFile::Outcome(bool ok, int error) {
  if (ok == !failing_) return;
  failing_ = !ok;
  if (!settings_.told) return;
  settings_.told(ok ? "the traffic log " + settings_.path + " is written again"
                    : "the traffic log " + settings_.path + " could not be written: " +
                          (error != 0 ? std::strerror(error) : "write failed") +
                          "; its lines are lost until it can");
}

}  // namespace zelvan
