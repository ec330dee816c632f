// Recording to files: the folder named by the start time, every attempt
// with its row, values as decoded, alarm changes in order, the late-answer
// mark, every row in the file before the next request goes out, and a
// write error part-way through (failed or cut short) that stops the
// recording with a message and leaves only the whole rows written before it.
#include "insight/record/Recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "transaction/RecordingRows.h"

namespace zelvan {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kStart = 1341803742123;  // 2012-07-09 03:15:42.123 UTC

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zelvan-rec-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The data rows of a CSV file, after checking its byte-order mark.
std::vector<std::string> DataRows(const std::string& path) {
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << path;
  std::vector<std::string> rows;
  size_t at = text.find("\r\n");  // after the header
  while (at != std::string::npos && at + 2 < text.size()) {
    const size_t end = text.find("\r\n", at + 2);
    rows.push_back(text.substr(at + 2, end - at - 2));
    at = end;
  }
  return rows;
}

std::vector<std::string> Split(const std::string& row) {
  std::vector<std::string> out(1);
  for (char c : row) {
    if (c == ',') {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

std::vector<uint8_t> Chars(const std::string& s) { return {s.begin(), s.end()}; }

AttemptRecord Attempt(int64_t ms, uint8_t cid2, int attempt, const std::string& answer) {
  AttemptRecord r;
  r.writtenUtcMs = ms;
  r.address = 1;
  r.command = cid2;
  r.attempt = attempt;
  r.request = Chars("~2101604" + std::string(1, "0123456789ABCDEF"[cid2 & 0xF]) + "0000FDB0\r");
  r.answer = Chars(answer);
  r.answerMs = answer.empty() ? -1 : 40 + attempt;
  r.result = answer.empty() ? ParseResult::kNoFrame : ParseResult::kOk;
  return r;
}

// An answer frame of `infoChars` INFO characters (content does not matter here).
std::string Frame(int infoChars) { return "~21016000" + std::string(static_cast<size_t>(4 + infoChars + 4), '0') + "\r"; }

DecodedAnswer Decoded(int64_t ms, uint8_t cid2, int16_t indoor, std::initializer_list<int> alarms) {
  DecodedAnswer a;
  a.utcMs = ms;
  a.command = cid2;
  a.data.indoorTemp = indoor;
  for (int entry : alarms) a.alarms.entry[static_cast<size_t>(entry)] = 1;
  return a;
}

// A short poll run: a retry, two unit-state answers with alarm changes,
// and a late 0x42 answer taken for an 0x45 acknowledgement.
void FeedPollRun(AttemptSubscriber& s) {
  s.OnAttempt(Attempt(kStart + 0, 0x42, 1, ""));
  s.OnAttempt(Attempt(kStart + 600, 0x42, 2, Frame(12)));
  s.OnDecoded(Decoded(kStart + 640, 0x42, 253, {}));
  s.OnAttempt(Attempt(kStart + 1200, 0x82, 1, Frame(12)));
  s.OnDecoded(Decoded(kStart + 1240, 0x82, 253, {1, 8}));
  s.OnAttempt(Attempt(kStart + 1800, 0x82, 1, Frame(12)));
  s.OnDecoded(Decoded(kStart + 1840, 0x82, 253, {8, 20}));
  s.OnAttempt(Attempt(kStart + 2400, 0x45, 1, Frame(12)));
  s.OnDecoded(Decoded(kStart + 2402, 0x45, -35, {8, 20}));
}

TEST(Recorder, FolderIsNamedByTheStartTimeAndASecondStartInTheSameSecondGetsItsOwn) {
  TempDir dir;
  Recorder recorder([] { return kStart; });
  ASSERT_EQ(recorder.Start(dir.Path()), RecordStart::kStarted);
  EXPECT_EQ(recorder.Status().folder, dir.Path() + "/20120709T031542Z");
  EXPECT_EQ(recorder.Start(dir.Path()), RecordStart::kAlreadyRecording);
  recorder.Stop();
  ASSERT_EQ(recorder.Start(dir.Path()), RecordStart::kStarted);
  EXPECT_EQ(recorder.Status().folder, dir.Path() + "/20120709T031542Z_2");
  recorder.Stop();
  for (const char* name : {"frames.csv", "values.csv", "alarms.csv"})
    EXPECT_TRUE(fs::exists(dir.Path() + "/20120709T031542Z_2/" + name)) << name;
}

TEST(Recorder, MissingParentFolderIsNotMadeAndIsNamedAsTheCause) {
  TempDir dir;
  Recorder recorder([] { return kStart; });
  EXPECT_EQ(recorder.Start(dir.Path() + "/typo/deeper"), RecordStart::kCannotCreateFolder);
  const RecorderStatus s = recorder.Status();
  EXPECT_EQ(s.state, RecorderState::kIdle);
  EXPECT_EQ(s.failedPath, dir.Path() + "/typo/deeper");
  EXPECT_EQ(s.error, ENOENT);
  EXPECT_FALSE(fs::exists(dir.Path() + "/typo"));
}

TEST(Recorder, EveryAttemptHasItsRowValuesMatchAndAlarmChangesFollowInOrder) {
  TempDir dir;
  Recorder recorder([] { return kStart; });
  ASSERT_EQ(recorder.Start(dir.Path()), RecordStart::kStarted);
  const std::string folder = recorder.Status().folder;
  FeedPollRun(recorder);
  recorder.Stop();  // writes out what is queued
  EXPECT_EQ(recorder.Status().state, RecorderState::kIdle);
  EXPECT_TRUE(recorder.Status().message.empty());

  const auto frames = DataRows(folder + "/frames.csv");
  ASSERT_EQ(frames.size(), 5u);
  const char* expected[5][4] = {{"0x42", "1", "no_answer", ""},
                                {"0x42", "2", "ok", ""},
                                {"0x82", "1", "ok", ""},
                                {"0x82", "1", "ok", ""},
                                {"0x45", "1", "ok", kLateAnswerNote}};
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto f = Split(frames[i]);
    ASSERT_EQ(f.size(), 11u) << frames[i];
    EXPECT_EQ(f[3], expected[i][0]);
    EXPECT_EQ(f[4], expected[i][1]);
    EXPECT_EQ(f[8], expected[i][2]);
    EXPECT_EQ(f[10], expected[i][3]);
  }
  EXPECT_EQ(Split(frames[0])[0], "2012-07-09T03:15:42.123Z");
  EXPECT_EQ(Split(frames[1])[6], RecordingRows::Hex(Chars(Frame(12))));

  const auto values = DataRows(folder + "/values.csv");
  ASSERT_EQ(values.size(), 4u);
  const char* indoor[] = {"25.3", "25.3", "25.3", "-3.5"};
  const char* notes[] = {"", "", "", kLateAnswerNote};
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(Split(values[i])[5], indoor[i]);  // indoor_temp_c
    EXPECT_EQ(Split(values[i])[4], notes[i]);
  }

  // The first unit-state answer raises what is active; grey entries too,
  // as the recording keeps the unit's flags whole.
  const std::vector<std::string> alarms = DataRows(folder + "/alarms.csv");
  const std::vector<std::string> tail = {"1,高压,raised", "8,短周期,raised", "1,高压,cleared",
                                         "20,电源过欠压,raised"};
  ASSERT_EQ(alarms.size(), tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    EXPECT_EQ(alarms[i].substr(alarms[i].size() - tail[i].size()), tail[i]);
  }
  EXPECT_EQ(Split(alarms[2])[0], "2012-07-09T03:15:43.963Z");

  const RecorderStatus status = recorder.Status();
  EXPECT_EQ(status.rows, 5u + 4u + 4u);
  uint64_t onDisk = 0;
  for (const char* name : {"frames.csv", "values.csv", "alarms.csv"}) onDisk += fs::file_size(folder + "/" + name);
  EXPECT_EQ(status.bytes, onDisk);
}

TEST(Recorder, NothingIsWrittenOutsideARecording) {
  TempDir dir;
  Recorder recorder([] { return kStart; });
  FeedPollRun(recorder);
  EXPECT_EQ(recorder.Status().rows, 0u);
  ASSERT_EQ(recorder.Start(dir.Path()), RecordStart::kStarted);
  const std::string folder = recorder.Status().folder;
  recorder.Stop();
  FeedPollRun(recorder);
  EXPECT_TRUE(DataRows(folder + "/frames.csv").empty());
  // A new recording starts its alarm list afresh.
  ASSERT_EQ(recorder.Start(dir.Path()), RecordStart::kStarted);
  const std::string second = recorder.Status().folder;
  recorder.OnDecoded(Decoded(kStart, 0x82, 0, {20}));
  recorder.Stop();
  const auto alarms = DataRows(second + "/alarms.csv");
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_NE(alarms[0].find("20,电源过欠压,raised"), std::string::npos);
}

TEST(Recorder, WriteErrorMidRecordingStopsItWithAMessageAndKeepsEarlierRows) {
  TempDir dir;
  // The disk fills after the three headers and four rows.
  std::atomic<int> writes{0};
  auto write = [&](int fd, const void* data, size_t size) -> ssize_t {
    if (++writes > 3 + 4) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  };
  Recorder recorder([] { return kStart; }, write);
  std::atomic<int> told{0};
  std::string toldMessage;
  recorder.SetFailureCallback([&](const RecorderStatus& s) {
    toldMessage = s.message;
    ++told;
  });
  ASSERT_EQ(recorder.Start(dir.Path()), RecordStart::kStarted);
  const std::string folder = recorder.Status().folder;
  FeedPollRun(recorder);
  recorder.Settle();  // as the line worker does before its next request
  EXPECT_EQ(told.load(), 1);
  const RecorderStatus failed = recorder.Status();
  EXPECT_EQ(failed.state, RecorderState::kFailed);
  EXPECT_EQ(failed.message, toldMessage);
  EXPECT_NE(failed.message.find("values.csv"), std::string::npos) << failed.message;
  EXPECT_NE(failed.message.find("No space left on device"), std::string::npos) << failed.message;
  EXPECT_EQ(failed.rows, 4u);  // frames 1, 2, values 1, frames 3; the fifth write failed
  EXPECT_EQ(failed.failedPath, folder + "/values.csv");
  EXPECT_EQ(failed.error, ENOSPC);

  recorder.OnAttempt(Attempt(kStart + 5000, 0x42, 1, ""));  // ignored once stopped
  recorder.Settle();
  EXPECT_EQ(DataRows(folder + "/frames.csv").size(), 3u);
  EXPECT_EQ(DataRows(folder + "/values.csv").size(), 1u);

  recorder.Stop();
  EXPECT_EQ(recorder.Status().state, RecorderState::kIdle);
  EXPECT_EQ(recorder.Status().message, toldMessage);  // why the last recording ended
}

TEST(Recorder, StartThatCannotWriteItsFilesOrMakeItsFolderSaysWhere) {
  TempDir dir;
  const std::string file = dir.Path() + "/plain-file";
  std::ofstream(file) << "x";
  Recorder recorder([] { return kStart; });
  EXPECT_EQ(recorder.Start(file), RecordStart::kCannotCreateFolder);
  const RecorderStatus s = recorder.Status();
  EXPECT_EQ(s.state, RecorderState::kIdle);
  EXPECT_NE(s.message.find(file), std::string::npos) << s.message;

  Recorder full([] { return kStart; }, [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  EXPECT_EQ(full.Start(dir.Path()), RecordStart::kCannotCreateFiles);
  EXPECT_EQ(full.Status().state, RecorderState::kIdle);
  EXPECT_NE(full.Status().message.find("frames.csv"), std::string::npos) << full.Status().message;
  EXPECT_EQ(full.Status().error, ENOSPC);

  // A disk that fills on the second header leaves no folder and no file.
  int headers = 0;
  Recorder fillsUp([] { return kStart; }, [&](int fd, const void* data, size_t size) -> ssize_t {
    if (++headers < 2) return ::write(fd, data, size);
    if (headers == 2) return ::write(fd, data, size / 2);  // cut short
    errno = ENOSPC;
    return -1;
  });
  EXPECT_EQ(fillsUp.Start(dir.Path()), RecordStart::kCannotCreateFiles);
  EXPECT_EQ(fillsUp.Status().failedPath, fillsUp.Status().folder + "/values.csv");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.Path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"plain-file"});
}

TEST(Recorder, EveryRowIsInTheFileBeforeTheNextRequestGoesOut) {
  // A kill at any moment after the line worker's wait before its next
  // request finds every row of the records before it on disk, read through
  // a descriptor of its own.
  TempDir dir;
  Recorder recorder([] { return kStart; });
  ASSERT_EQ(recorder.Start(dir.Path()), RecordStart::kStarted);
  const std::string folder = recorder.Status().folder;
  size_t frames = 0;
  size_t values = 0;
  for (int i = 0; i < 12; ++i) {
    const bool answered = i % 3 != 0;
    recorder.OnAttempt(Attempt(kStart + i * 100, 0x82, 1, answered ? Frame(12) : ""));
    recorder.Settle();
    ASSERT_EQ(DataRows(folder + "/frames.csv").size(), ++frames) << "attempt " << i;
    if (!answered) continue;
    recorder.OnDecoded(Decoded(kStart + i * 100 + 40, 0x82, static_cast<int16_t>(200 + i), {}));
    recorder.Settle();
    const auto rows = DataRows(folder + "/values.csv");
    ASSERT_EQ(rows.size(), ++values) << "attempt " << i;
    EXPECT_EQ(Split(rows.back())[5], RecordingRows::Tenths(200 + i));
  }
  recorder.Stop();
}

TEST(Recorder, WriteCutShortIsTruncatedBackToTheLastWholeRow) {
  // A size limit is reached in the middle of the third values row: the
  // kernel takes only part of it, and refuses the rest with its reason.
  // Whatever part was taken, the file ends with a whole row.
  for (const size_t taken : {size_t{1}, size_t{40}, size_t{100}}) {
    SCOPED_TRACE(taken);
    TempDir dir;
    int valueWrites = 0;
    std::string valuesPath;
    auto write = [&](int fd, const void* data, size_t size) -> ssize_t {
      const std::string link = "/proc/self/fd/" + std::to_string(fd);
      if (fs::read_symlink(link).string() != valuesPath || ++valueWrites < 4) {
        return ::write(fd, data, size);  // the header, then two whole rows
      }
      if (valueWrites == 4) return ::write(fd, data, std::min(taken, size));
      errno = EFBIG;  // the rest, written to learn why
      return -1;
    };
    Recorder recorder([] { return kStart; }, write);
    std::atomic<int> told{0};
    recorder.SetFailureCallback([&](const RecorderStatus&) { ++told; });
    valuesPath = dir.Path() + "/20120709T031542Z/values.csv";
    ASSERT_EQ(recorder.Start(dir.Path()), RecordStart::kStarted);
    FeedPollRun(recorder);
    recorder.Settle();
    EXPECT_EQ(told.load(), 1);
    EXPECT_EQ(recorder.Status().error, EFBIG);
    const std::string text = ReadFile(valuesPath);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto rows = DataRows(valuesPath);
    ASSERT_EQ(rows.size(), 2u);
    for (const std::string& row : rows) EXPECT_EQ(Split(row).size(), Split(RecordingRows::ValuesHeader()).size());
    recorder.Stop();
  }
}

}  // namespace
}  // namespace zelvan
