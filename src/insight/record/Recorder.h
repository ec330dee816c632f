// Recording to files: every attempt, every decoded answer and every alarm
// change go to three CSV files in a new folder named by the start time.
// Each row is handed to the kernel in one write on the line worker's own
// thread, before the subscriber call returns and so before the next
// attempt starts: a killed console loses at most the row being written.
// A write to the page cache takes microseconds; a hand-over to a writer
// thread would have to be waited for all the same. A write error stops the
// recording and says why in the status.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "insight/alarms/AlarmChangeTracker.h"
#include "transaction/AttemptSubscriber.h"
#include "util/CsvFile.h"

namespace zelvan {

enum class RecorderState : uint8_t { kIdle, kRecording, kFailed };

enum class RecordStart : uint8_t {
  kStarted,
  kAlreadyRecording,
  kCannotCreateFolder,  // the folder for this recording could not be made (see `error`)
  kCannotCreateFiles,   // a file could not be created or its header written
};

struct RecorderStatus {
  RecorderState state = RecorderState::kIdle;
  std::string folder;   // of the recording running or last run; empty before the first
  std::string message;  // why it failed or could not start, in the window's words; empty otherwise
  // The same failure as values, for other words: the folder or file it
  // concerns (the parent folder when that is missing) and its errno.
  std::string failedPath;
  int error = 0;
  uint64_t rows = 0;    // data rows written, headers not counted
  uint64_t bytes = 0;   // bytes written, marks and headers included
};

class Recorder final : public AttemptSubscriber {
 public:
  // `nowUtcMs` names the folder; `write` stands for write(2).
  explicit Recorder(std::function<int64_t()> nowUtcMs = nullptr, CsvFile::WriteFn write = nullptr);
  ~Recorder() override;

  // Creates `<parentDir>/<start time>` with the three files, and starts
  // recording. `parentDir` must exist: a mistyped path is not made. A start
  // that fails leaves nothing behind. Any thread but the line worker.
  RecordStart Start(const std::string& parentDir);
  // Closes the files (every row is written already). Also clears a failure.
  void Stop();

  RecorderStatus Status() const;
  // Told once, on the line worker's thread, when a write error stops the
  // recording; it must not call Stop() and should hand over to its own thread.
  void SetFailureCallback(std::function<void(const RecorderStatus&)> callback);

  // Line worker: the rows are written when these return.
  void OnAttempt(const AttemptRecord& record) override;
  void OnDecoded(const DecodedAnswer& answer) override;

 private:
  struct Files;

  std::string MakeFolder(const std::string& parentDir, RecordStart& result);
  std::unique_ptr<Files> OpenFiles(const std::string& folder, RecordStart& result);
  bool WriteDecoded(const DecodedAnswer& answer);
  bool WriteRow(CsvFile& file, const std::string& row);
  // After a failed row, outside filesMutex_: the status, then the callback.
  void Fail(const std::string& path, int error);
  void StartFailed(const std::string& folder, const std::string& message,
                   const std::string& failedPath, int error);

  std::function<int64_t()> nowUtcMs_;
  CsvFile::WriteFn write_;

  mutable std::mutex mutex_;  // status_ and onFailure_
  RecorderStatus status_;
  std::function<void(const RecorderStatus&)> onFailure_;

  // Held for a row's write; files_ is set only while recording.
  std::mutex filesMutex_;
  std::unique_ptr<Files> files_;
  std::string failedPath_;  // of the row that failed
  int failedError_ = 0;
  AlarmChangeTracker alarms_;
  std::vector<AlarmChange> changes_;
  bool lastAnswerLate_ = false;
};

}  // namespace zelvan
