// Recording to files: every attempt, every decoded answer and every alarm
// change go to three CSV files in a new folder named by the start time.
// The line worker only queues what it is told; a writer thread of the
// recorder's own formats and writes the rows, each handed to the kernel as
// it comes, so disk trouble never slows the line. A write error stops the
// recording and says why in the status.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "transaction/AlarmChangeTracker.h"
#include "transaction/AttemptSubscriber.h"
#include "util/CsvFile.h"

namespace zelvan {

enum class RecorderState : uint8_t { kIdle, kRecording, kFailed };

enum class RecordStart : uint8_t {
  kStarted,
  kAlreadyRecording,
  kCannotCreateFolder,  // the folder for this recording (or its parent) could not be made
  kCannotCreateFiles,   // a file could not be created or its header written
};

struct RecorderStatus {
  RecorderState state = RecorderState::kIdle;
  std::string folder;   // of the recording running or last run; empty before the first
  std::string message;  // why it failed or could not start; empty otherwise
  uint64_t rows = 0;    // data rows written, headers not counted
  uint64_t bytes = 0;   // bytes written, marks and headers included
};

class Recorder final : public AttemptSubscriber {
 public:
  // `nowUtcMs` names the folder; `write` stands for write(2).
  explicit Recorder(std::function<int64_t()> nowUtcMs = nullptr, CsvFile::WriteFn write = nullptr);
  ~Recorder() override;  // stops, writing out what is queued

  // Creates `<parentDir>/<start time>` (and parentDir when missing) with the
  // three files, and starts writing. Any thread but the line worker.
  RecordStart Start(const std::string& parentDir);
  // Writes out what is queued, then closes the files. Also clears a failure.
  void Stop();

  RecorderStatus Status() const;
  // Told once on the writer thread when a write error stops the recording;
  // it must not call Stop() and should hand over to its own thread.
  void SetFailureCallback(std::function<void(const RecorderStatus&)> callback);
  // Items waiting for the writer (for the benchmark).
  size_t Queued() const;

  // Line worker: queue and return.
  void OnAttempt(const AttemptRecord& record) override;
  void OnDecoded(const DecodedAnswer& answer) override;

 private:
  using Item = std::variant<AttemptRecord, DecodedAnswer>;
  struct Files;

  std::string MakeFolder(const std::string& parentDir, RecordStart& result);
  RecordStart OpenFiles(const std::string& folder);
  void Push(Item item);
  void WriterLoop();
  bool WriteItem(const Item& item);
  bool WriteRow(CsvFile& file, const std::string& row);
  void Fail(const CsvFile& file);
  void Join();

  std::function<int64_t()> nowUtcMs_;
  CsvFile::WriteFn write_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  bool stopping_ = false;
  RecorderStatus status_;
  std::function<void(const RecorderStatus&)> onFailure_;
  std::thread writer_;

  // Writer thread only, while it runs.
  std::unique_ptr<Files> files_;
  AlarmChangeTracker alarms_;
  std::vector<AlarmChange> changes_;
  bool lastAnswerLate_ = false;
};

}  // namespace zelvan
