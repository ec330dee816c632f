// A text log kept in a file that rotates at a size: FILE grows to the
// size given, then becomes FILE.1 (FILE.1 becomes FILE.2, and so on, the
// oldest beyond the number kept deleted) and a new FILE begins. Lines are
// written on a thread of its own behind a queue, so whoever logs never
// waits for the disk; the queue is bounded, and a disk that falls behind
// loses the oldest lines waiting, counted. A write error, and the return
// to writing after one, are each told once.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "util/WorkQueue.h"

namespace zelvan {

class RotatingLogFile {
 public:
  struct Settings {
    std::string path;
    uint64_t maxBytes = 10 * 1024 * 1024;  // a file is rotated before a line takes it past this
    int keep = 3;                           // FILE.1 to FILE.keep
    size_t queueLines = 65536;              // lines waiting, at most
    // On the writer's thread: one sentence, for a person.
    std::function<void(const std::string& sentence)> told;
  };

  explicit RotatingLogFile(Settings settings);
  ~RotatingLogFile();  // Stop()
  RotatingLogFile(const RotatingLogFile&) = delete;
  RotatingLogFile& operator=(const RotatingLogFile&) = delete;

  // Opens FILE for appending and starts the writer; false with the
  // system's reason when it cannot be opened.
  bool Start(std::string& error);
  // Any thread, at once: the line (without its line end) is queued.
  void Push(std::string line);
  // Writes out what waits and closes the file. Once; later calls do nothing.
  void Stop();
  // Lines lost to a full queue so far.
  uint64_t Dropped() const { return queue_.Dropped(); }

 private:
  using Queue = WorkQueue<std::string>;
  Queue::Wait WriteQueued(Queue& queue);
  // False (errno set) when the line did not reach the file's buffer.
  bool Write(const std::string& line);
  void Rotate();
  void Reopen();
  // Records the outcome of a batch: told once when writing fails, once
  // when it works again.
  void Outcome(bool ok, int error);

  const Settings settings_;
  Queue queue_;
  std::FILE* file_ = nullptr;  // the writer's
  uint64_t size_ = 0;          // bytes in FILE
  bool regular_ = false;       // FILE is a file of its own, not a device or pipe
  bool failing_ = false;
  bool saidDropped_ = false;
  bool stopped_ = false;
};

}  // namespace zelvan
