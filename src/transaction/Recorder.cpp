/*
 * Carries attempts and decoded answers through a queue to three CSV files. Start makes the folder
 * and files and then launches the writer; OnAttempt and OnDecoded queue copies under the mutex,
 * and WriterLoop takes them one by one and writes them with the mutex released. A write error goes
 * through Fail, after which new items are refused, while Stop lets the writer empty the queue
 * before joining it. The files and the alarm state belong to the writer while it runs, so Start
 * touches them only after Join.
 */
#include "transaction/Recorder.h"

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

// mkdir -p: every missing component of `path`, in turn.
bool MakeDirectories(const std::string& path, int& error) {
  // The search starts at 1 so that a leading slash gives no empty component: "/a/b" makes "/a",
  // then, with no slash left, the whole "/a/b".
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    // A component that exists is no error. If it is a plain file, the next mkdir below it fails
    // instead.
    if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = errno;
      return false;
    }
    if (at == std::string::npos) return true;
  }
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Defined here so that the header need only name it; resetting the one pointer releases all three
// files together.
struct Recorder::Files {
  explicit Files(const CsvFile::WriteFn& write) : frames(write), values(write), alarms(write) {}
  CsvFile frames;
  CsvFile values;
  CsvFile alarms;
};

// An empty function selects the system clock or write(2), so both members can be called without a
// test.
Recorder::Recorder(std::function<int64_t()> nowUtcMs, CsvFile::WriteFn write)
    : nowUtcMs_(nowUtcMs ? std::move(nowUtcMs) : [] { return SystemUtcClock().NowMs(); }),
      write_(write ? std::move(write)
                   : [](int fd, const void* data, size_t size) { return ::write(fd, data, size); }) {}

Recorder::~Recorder() { Stop(); }

RecordStart Recorder::Start(const std::string& parentDir) {
  {
    std::lock_guard lock(mutex_);
    // A failed recording passes this test, so a new one can start without a Stop in between.
    if (status_.state == RecorderState::kRecording) return RecordStart::kAlreadyRecording;
  }
  Join();  // the writer of a recording that failed has ended, or is about to
  RecordStart result = RecordStart::kStarted;
  const std::string folder = MakeFolder(parentDir, result);
  if (result == RecordStart::kStarted) result = OpenFiles(folder);
  if (result != RecordStart::kStarted) return result;
  // State left by the previous recording must not reach the new files.
  alarms_.Reset();
  lastAnswerLate_ = false;
  {
    std::lock_guard lock(mutex_);
    // WriteRow adds only the size of data rows, so what Create wrote is counted here, before the
    // writer exists.
    const uint64_t headers =
        files_->frames.BytesWritten() + files_->values.BytesWritten() + files_->alarms.BytesWritten();
    status_ = RecorderStatus{RecorderState::kRecording, folder, {}, 0, headers};
    // A previous Stop leaves this true; unless it is cleared, new items would be refused and the
    // writer would end at once.
    stopping_ = false;
    queue_.clear();
  }
  writer_ = std::thread(&Recorder::WriterLoop, this);
  return RecordStart::kStarted;
}

// Returns the folder made, or an empty string with `result` and the status set. On success
// `result` is left alone, so the caller must set it to kStarted beforehand.
std::string Recorder::MakeFolder(const std::string& parentDir, RecordStart& result) {
  int error = 0;
  const std::string parent = parentDir.empty() ? "." : parentDir;
  std::string folder = parent + "/" + FolderStampText(nowUtcMs_());
  if (MakeDirectories(parent, error)) {
    // Two recordings started within one second get a numbered second folder.
    const std::string base = folder;
    // The first try has no number, then come "_2" to "_99"; if that last one exists too, the loop
    // ends with EEXIST as the error.
    for (int n = 2; ::mkdir(folder.c_str(), 0755) != 0; ++n) {
      error = errno;
      if (error != EEXIST || n > 99) break;
      folder = base + "_" + std::to_string(n);
      // A mkdir that succeeds skips the body, so the old EEXIST must be gone before the next try.
      error = 0;
    }
  }
  if (error == 0) return folder;
  result = RecordStart::kCannotCreateFolder;
  std::lock_guard lock(mutex_);
  status_ = RecorderStatus{RecorderState::kIdle, folder,
                           "无法创建记录文件夹 " + folder + "（" + ErrorText(error) + "）", 0, 0};
  return {};
}

RecordStart Recorder::OpenFiles(const std::string& folder) {
  files_ = std::make_unique<Files>(write_);
  struct Table {
    CsvFile* file;
    const char* name;
    std::string header;
  };
  const Table tables[] = {{&files_->frames, "frames.csv", RecordingRows::FramesHeader()},
                          {&files_->values, "values.csv", RecordingRows::ValuesHeader()},
                          {&files_->alarms, "alarms.csv", RecordingRows::AlarmsHeader()}};
  for (const Table& t : tables) {
    if (t.file->Create(folder + "/" + t.name, t.header) == CsvFile::Result::kOk) continue;
    // Built before files_ is reset, because t.file points into it.
    const std::string message =
        "无法创建记录文件 " + t.file->Path() + "（" + ErrorText(t.file->Error()) + "）";
    files_.reset();
    std::lock_guard lock(mutex_);
    status_ = RecorderStatus{RecorderState::kIdle, folder, message, 0, 0};
    return RecordStart::kCannotCreateFiles;
  }
  return RecordStart::kStarted;
}

void Recorder::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the writer cannot test its condition, miss the notification and then
    // sleep on.
    stopping_ = true;
  }
  wake_.notify_all();
  Join();
  std::lock_guard lock(mutex_);
  // Only the state changes: folder, message and counts can still be read after the stop.
  status_.state = RecorderState::kIdle;
}

void Recorder::Join() {
  if (writer_.joinable()) writer_.join();
}

RecorderStatus Recorder::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void Recorder::SetFailureCallback(std::function<void(const RecorderStatus&)> callback) {
  std::lock_guard lock(mutex_);
  onFailure_ = std::move(callback);
}

size_t Recorder::Queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void Recorder::OnAttempt(const AttemptRecord& record) {
  {
    std::lock_guard lock(mutex_);
    // Refusing items once a stop has begun keeps the queue from growing while the writer empties
    // it.
    if (status_.state != RecorderState::kRecording || stopping_) return;
    queue_.emplace_back(record);
  }
  wake_.notify_one();
}

void Recorder::OnDecoded(const DecodedAnswer& answer) {
  {
    std::lock_guard lock(mutex_);
    if (status_.state != RecorderState::kRecording || stopping_) return;
    queue_.emplace_back(answer);
  }
  wake_.notify_one();
}

void Recorder::WriterLoop() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopping, and everything is written
      // Moved out so that formatting and disk writes run without the mutex; the line worker then
      // waits for queue operations at most.
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!WriteItem(item)) break;
  }
  // Reached after a drain and after a failure alike, so once Join returns the files are released.
  files_.reset();
}

bool Recorder::WriteItem(const Item& item) {
  if (const auto* record = std::get_if<AttemptRecord>(&item)) {
    // Kept for the next item, because a DecodedAnswer does not say whether its frame was late. An
    // attempt with any result but kOk sets it to false.
    lastAnswerLate_ = record->result == ParseResult::kOk &&
                      !AnswerInfoFits(record->command, record->answer.size());
    return WriteRow(files_->frames, RecordingRows::FrameRow(*record, lastAnswerLate_));
  }
  const auto& answer = std::get<DecodedAnswer>(item);
  // A decoded answer follows the attempt record of its frame.
  if (!WriteRow(files_->values, RecordingRows::ValueRow(answer, lastAnswerLate_))) return false;
  if (answer.command != kUnitState) return true;
  // Emptied first, so that no change from an earlier answer is written again.
  changes_.clear();
  alarms_.Update(answer.utcMs, answer.alarms, changes_);
  for (const AlarmChange& change : changes_) {
    if (!WriteRow(files_->alarms, RecordingRows::AlarmRow(change))) return false;
  }
  return true;
}

// Counts a row only after it was written. False passes up through WriteItem and ends WriterLoop.
bool Recorder::WriteRow(CsvFile& file, const std::string& row) {
  if (file.Append(row) != CsvFile::Result::kOk) {
    Fail(file);
    return false;
  }
  std::lock_guard lock(mutex_);
  ++status_.rows;
  status_.bytes += row.size();
  return true;
}

void Recorder::Fail(const CsvFile& file) {
  RecorderStatus status;
  std::function<void(const RecorderStatus&)> callback;
  {
    std::lock_guard lock(mutex_);
    status_.state = RecorderState::kFailed;
    status_.message = "记录已停止：写入 " + BaseName(file.Path()) + " 失败（" +
                      ErrorText(file.Error()) + "）";
    // Rows still waiting are given up; the counts keep what was written before the error.
    queue_.clear();
    status = status_;
    callback = onFailure_;
  }
  // Called on a copy with the mutex released, since a callback that asks for Status() would
  // otherwise deadlock.
  if (callback) callback(status);
}

}  // namespace zelvan
