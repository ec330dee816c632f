// Recording to files: every attempt, every decoded answer and every alarm
// change go to three CSV files in a new folder named by the start time.
// The line worker only makes each row and queues it; a thread of the
// recorder's own hands each row to the kernel in one write. The queue has
// no bound and nothing in it is ever dropped: the recording is the run's
// record. Before the next request goes out the line worker waits in
// Settle() until the rows of the records before it are written, so a
// killed console loses at most the rows of the attempt under way. A write
// error stops the recording and says why in the status.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/AlarmChangeTracker.h"
#include "transaction/AttemptSubscriber.h"
#include "util/CsvFile.h"
#include "util/WorkQueue.h"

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
  // Told once, on the recorder's thread, when a write error stops the
  // recording; it must not call Stop() and should hand over to its own thread.
  void SetFailureCallback(std::function<void(const RecorderStatus&)> callback);

  // Line worker: the rows are queued when these return.
  void OnAttempt(const AttemptRecord& record) override;
  void OnDecoded(const DecodedAnswer& answer) override;
  // Returns once every row queued before is written (or has failed).
  void Settle() override { queue_.Settle(); }

 private:
  struct Files;
  enum class Table : uint8_t { kFrames, kValues, kAlarms };
  struct Row {
    Table table;
    std::string text;
  };
  using Queue = WorkQueue<Row>;

  std::string MakeFolder(const std::string& parentDir, RecordStart& result);
  std::unique_ptr<Files> OpenFiles(const std::string& folder, RecordStart& result);
  // The recorder's thread: writes what is queued.
  Queue::Wait WriteQueued(Queue& queue);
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

  // The rows' making, on the line worker; taken only while recording.
  std::mutex rowsMutex_;
  bool taking_ = false;
  std::map<uint8_t, AlarmChangeTracker> alarms_;  // per unit: one unit's flags never clear another's
  std::vector<AlarmChange> changes_;
  bool lastAnswerLate_ = false;

  Queue queue_;  // last: its thread ends before anything it writes with
};

}  // namespace zelvan
