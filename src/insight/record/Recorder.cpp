/*
 * Turns attempts and decoded answers into CSV rows on the caller's thread and writes them on the
 * queue's thread. A row is made and pushed under rowsMutex_, then popped and appended under
 * filesMutex_, with the counts kept under mutex_. Start() opens the files before it lets rows in,
 * and Stop() shuts rows out before it closes them. A failed write closes all three files, stops
 * the taking of rows and is then reported once through the callback.
 */
#include "insight/record/Recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "protocol/AnswerInfoLength.h"
#include "transaction/RecordingRows.h"
#include "util/TimeText.h"
#include "util/UtcClock.h"

namespace zelvan {

namespace {

constexpr uint8_t kUnitState = 0x82;  // the only answer that carries alarm flags

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The three files live and close together: resetting the one pointer to this struct ends the
// recording for all of them.
struct Recorder::Files {
  explicit Files(const CsvFile::WriteFn& write) : frames(write), values(write), alarms(write) {}
  CsvFile frames;
  CsvFile values;
  CsvFile alarms;
};

// Empty functions fall back to the system clock and write(2). The queue's thread starts in the
// body, once every member it uses is built.
Recorder::Recorder(std::function<int64_t()> nowUtcMs, CsvFile::WriteFn write)
    : nowUtcMs_(nowUtcMs ? std::move(nowUtcMs) : [] { return SystemUtcClock().NowMs(); }),
      write_(write ? std::move(write)
                   : [](int fd, const void* data, size_t size) { return ::write(fd, data, size); }) {
  queue_.Start([this](Queue& queue) { return WriteQueued(queue); });
}

Recorder::~Recorder() {
  // Comes before the queue is stopped, because Stop() waits for queued rows to be written.
  Stop();
  queue_.Stop();
}

// Only a running recording refuses a start; after a failure a new one may begin without Stop().
RecordStart Recorder::Start(const std::string& parentDir) {
  {
    std::lock_guard lock(mutex_);
    if (status_.state == RecorderState::kRecording) return RecordStart::kAlreadyRecording;
  }
  RecordStart result = RecordStart::kStarted;
  const std::string folder = MakeFolder(parentDir, result);
  if (result != RecordStart::kStarted) return result;
  std::unique_ptr<Files> files = OpenFiles(folder, result);
  if (result != RecordStart::kStarted) return result;
  const uint64_t headers =
      files->frames.BytesWritten() + files->values.BytesWritten() + files->alarms.BytesWritten();
  {
    std::lock_guard lock(filesMutex_);
    // The files must be in place before `taking_` is set below: a row popped while there are none
    // is discarded.
    files_ = std::move(files);
  }
  {
    std::lock_guard lock(mutex_);
    status_ = RecorderStatus{RecorderState::kRecording, folder, {}, {}, 0, 0, headers};
  }
  std::lock_guard lock(rowsMutex_);
  // Alarm flags and the late mark of an earlier recording must not carry over into this one.
  alarms_.clear();
  lastAnswerLate_ = false;
  taking_ = true;
  return RecordStart::kStarted;
}

// Only the recording's own folder is made: a parent that is missing is
// most likely mistyped, and a tree made from it would hide the recording.
std::string Recorder::MakeFolder(const std::string& parentDir, RecordStart& result) {
  const std::string parent = parentDir.empty() ? "." : parentDir;
  const std::string base = parent + "/" + FolderStampText(nowUtcMs_());
  std::string folder = base;
  int error = 0;
  // Two recordings started within one second get a numbered second folder.
  for (int n = 2; ::mkdir(folder.c_str(), 0755) != 0; ++n) {
    error = errno;
    // Only a taken name is tried again: the plain one, then _2 up to _99, after which EEXIST
    // itself is reported. Any other error ends the loop at once.
    if (error != EEXIST || n > 99) break;
    folder = base + "_" + std::to_string(n);
    // Cleared so that a following mkdir that succeeds leaves 0, which is read as success after the
    // loop.
    error = 0;
  }
  if (error == 0) return folder;
  result = RecordStart::kCannotCreateFolder;
  // These errors point at the parent, so it becomes the failed path, while the message still names
  // the folder that was wanted.
  const bool parentMissing = error == ENOENT || error == ENOTDIR;
  StartFailed(folder, "无法创建记录文件夹 " + folder + "（" + ErrorText(error) + "）",
              parentMissing ? parent : folder, error);
  return {};
}

std::unique_ptr<Recorder::Files> Recorder::OpenFiles(const std::string& folder,
                                                     RecordStart& result) {
  auto files = std::make_unique<Files>(write_);
  struct Table {
    CsvFile* file;
    const char* name;
    std::string header;
  };
  const Table tables[] = {{&files->frames, "frames.csv", RecordingRows::FramesHeader()},
                          {&files->values, "values.csv", RecordingRows::ValuesHeader()},
                          {&files->alarms, "alarms.csv", RecordingRows::AlarmsHeader()}};
  for (const Table& t : tables) {
    if (t.file->Create(folder + "/" + t.name, t.header) == CsvFile::Result::kOk) continue;
    // Path and error are read before Remove() touches the file. The files go before the folder,
    // since rmdir removes only an empty one.
    const std::string path = t.file->Path();
    const int error = t.file->Error();
    // A recording that never started leaves no folder behind.
    for (const Table& made : tables) made.file->Remove();
    ::rmdir(folder.c_str());
    result = RecordStart::kCannotCreateFiles;
    StartFailed(folder, "无法创建记录文件 " + path + "（" + ErrorText(error) + "）", path, error);
    return nullptr;
  }
  return files;
}

void Recorder::StartFailed(const std::string& folder, const std::string& message,
                           const std::string& failedPath, int error) {
  std::lock_guard lock(mutex_);
  // The state is kIdle, not kFailed, which is kept for a recording that broke off; the message and
  // errno tell of the failed start.
  status_ = RecorderStatus{RecorderState::kIdle, folder, message, failedPath, error, 0, 0};
}

// The order matters: no new rows, then the queued ones written, then the files closed. Closing
// earlier would make the writer discard what still waits.
void Recorder::Stop() {
  {
    std::lock_guard lock(rowsMutex_);
    taking_ = false;
  }
  queue_.Settle();  // what was taken is written
  {
    std::lock_guard lock(filesMutex_);
    files_.reset();
  }
  std::lock_guard lock(mutex_);
  // Only the state changes, so the folder, the counts and any failure text can still be read.
  status_.state = RecorderState::kIdle;
}

RecorderStatus Recorder::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void Recorder::SetFailureCallback(std::function<void(const RecorderStatus&)> callback) {
  std::lock_guard lock(mutex_);
  onFailure_ = std::move(callback);
}

void Recorder::OnAttempt(const AttemptRecord& record) {
  std::lock_guard lock(rowsMutex_);
  if (!taking_) return;
  // Late here means a valid answer whose INFO length does not fit its command. The mark is kept
  // for the decoded answer that follows, so both rows agree.
  lastAnswerLate_ =
      record.result == ParseResult::kOk && !AnswerInfoFits(record.command, record.answer.size());
  queue_.Push(Row{Table::kFrames, RecordingRows::FrameRow(record, lastAnswerLate_)});
}

// A decoded answer follows the attempt record of its frame.
void Recorder::OnDecoded(const DecodedAnswer& answer) {
  std::lock_guard lock(rowsMutex_);
  if (!taking_) return;
  queue_.Push(Row{Table::kValues, RecordingRows::ValueRow(answer, lastAnswerLate_)});
  if (answer.command != kUnitState) return;
  changes_.clear();
  // The first state answer of a unit creates its tracker. The tracker is not given the address, so
  // it is filled in before the rows are made.
  alarms_[answer.address].Update(answer.utcMs, answer.alarms, changes_);
  for (AlarmChange& change : changes_) change.address = answer.address;
  for (const AlarmChange& change : changes_) queue_.Push(Row{Table::kAlarms, RecordingRows::AlarmRow(change)});
}

// Every row is taken and written in turn; after a failure the rest are
// dropped with the recording.
Recorder::Queue::Wait Recorder::WriteQueued(Queue& queue) {
  while (std::optional<Row> row = queue.TryPop()) {
    std::unique_lock lock(filesMutex_);
    // Rows left over after a failure are still popped, so the queue empties.
    if (!files_) continue;
    CsvFile& file = row->table == Table::kFrames   ? files_->frames
                    : row->table == Table::kValues ? files_->values
                                                   : files_->alarms;
    if (WriteRow(file, row->text)) continue;
    // Copied while filesMutex_ still guards them; it is released before Fail(), which takes
    // rowsMutex_ and runs foreign code.
    const std::string path = failedPath_;
    const int error = failedError_;
    lock.unlock();
    Fail(path, error);
  }
  return std::nullopt;
}

// Under filesMutex_. A failure closes the files: nothing more is written.
bool Recorder::WriteRow(CsvFile& file, const std::string& row) {
  if (file.Append(row) != CsvFile::Result::kOk) {
    // Read before the reset, which destroys the object `file` refers to.
    failedPath_ = file.Path();
    failedError_ = file.Error();
    files_.reset();
    return false;
  }
  // mutex_ is taken inside filesMutex_ here, so code holding mutex_ must not go on to take
  // filesMutex_.
  std::lock_guard lock(mutex_);
  ++status_.rows;
  status_.bytes += row.size();
  return true;
}

void Recorder::Fail(const std::string& path, int error) {
  {
    std::lock_guard lock(rowsMutex_);
    taking_ = false;
  }
  RecorderStatus status;
  std::function<void(const RecorderStatus&)> callback;
  {
    std::lock_guard lock(mutex_);
    status_.state = RecorderState::kFailed;
    status_.message = "记录已停止：写入 " + BaseName(path) + " 失败（" + ErrorText(error) + "）";
    status_.failedPath = path;
    status_.error = error;
    status = status_;
    // Status and callback are copied and the call made after the lock is released, so the callback
    // may itself call Status().
    callback = onFailure_;
  }
  if (callback) callback(status);
}

}  // namespace zelvan
