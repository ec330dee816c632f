// The traffic-log file: rotation at its size with the oldest files going
// first, appending to a file that exists, a device left unrenamed, and a
// disk error told once and its end told once.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "util/RotatingLogFile.h"

namespace zelvan {
namespace {

namespace fs = std::filesystem;

class LogDir {
 public:
  LogDir() {
    std::string pattern = (fs::temp_directory_path() / "zelvan-log-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~LogDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "line 007" and 91 dots: 100 bytes with its line end.
std::string Numbered(int n) {
  char head[16];
  std::snprintf(head, sizeof head, "line %03d ", n);
  return head + std::string(99 - std::string(head).size(), '.');
}

struct Told {
  std::mutex mutex;
  std::vector<std::string> sentences;
  std::condition_variable more;
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& s) {
      std::lock_guard lock(mutex);
      sentences.push_back(s);
      more.notify_all();
    };
  }
  // Until `n` sentences were told; false after 10 s (the writer is stuck).
  bool WaitFor(size_t n) {
    std::unique_lock lock(mutex);
    return more.wait_for(lock, std::chrono::seconds(10), [&] { return sentences.size() >= n; });
  }
};

TEST(RotatingLogFile, RotatesAtItsSizeKeepingThreeOlderFilesNewestFirst) {
  LogDir dir;
  const std::string path = dir.File("traffic.log");
  Told told;
  RotatingLogFile log({path, 1000, 3, 65536, told.Sink()});
  std::string error;
  ASSERT_TRUE(log.Start(error)) << error;
  for (int n = 0; n < 55; ++n) log.Push(Numbered(n));  // 5.5 files of 10 lines
  log.Stop();
  // Ten whole lines a file: lines 0 to 19 went with the two oldest files.
  const struct {
    const char* file;
    int first, count;
  } files[] = {{"traffic.log.3", 20, 10}, {"traffic.log.2", 30, 10},
               {"traffic.log.1", 40, 10}, {"traffic.log", 50, 5}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    std::vector<std::string> want;
    for (int n = f.first; n < f.first + f.count; ++n) want.push_back(Numbered(n));
    EXPECT_EQ(Lines(dir.File(f.file)), want);
    EXPECT_LE(fs::file_size(dir.File(f.file)), 1000u);
  }
  EXPECT_FALSE(fs::exists(dir.File("traffic.log.4")));
  EXPECT_TRUE(told.sentences.empty());
  EXPECT_EQ(log.Dropped(), 0u);
}

TEST(RotatingLogFile, AppendsToAFileThatExistsAndCountsItsSizeTowardsTheRotation) {
  LogDir dir;
  const std::string path = dir.File("traffic.log");
  {
    std::ofstream(path) << Numbered(0) << "\n" << Numbered(1) << "\n";
  }
  RotatingLogFile log({path, 400, 3, 65536, {}});
  std::string error;
  ASSERT_TRUE(log.Start(error)) << error;
  for (int n = 2; n < 6; ++n) log.Push(Numbered(n));
  log.Stop();
  EXPECT_EQ(Lines(dir.File("traffic.log.1")),
            (std::vector<std::string>{Numbered(0), Numbered(1), Numbered(2), Numbered(3)}));
  EXPECT_EQ(Lines(path), (std::vector<std::string>{Numbered(4), Numbered(5)}));
}

TEST(RotatingLogFile, AFileThatCannotBeOpenedIsRefusedWithItsReason) {
  LogDir dir;
  RotatingLogFile log({dir.File("no-such-folder/traffic.log"), 1000, 3, 65536, {}});
  std::string error;
  EXPECT_FALSE(log.Start(error));
  EXPECT_NE(error.find("no-such-folder/traffic.log: No such file or directory"), std::string::npos) << error;
}

// A device is written, never renamed, however much it takes.
TEST(RotatingLogFile, ADeviceIsNeverRotated) {
  RotatingLogFile log({"/dev/null", 4096, 3, 65536, {}});
  std::string error;
  ASSERT_TRUE(log.Start(error)) << error;
  for (int n = 0; n < 200; ++n) log.Push(Numbered(n));
  log.Stop();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists("/dev/null.1"));
}

// The file-size limit stands for a full disk: writes past it fail with
// EFBIG. The failure is told once, however many lines are lost, and so is
// the return once the limit is lifted.
TEST(RotatingLogFile, ADiskErrorIsToldOnceAndItsEndOnce) {
  LogDir dir;
  const std::string path = dir.File("traffic.log");
  Told told;
  RotatingLogFile log({path, 1 << 20, 3, 65536, told.Sink()});
  std::string error;
  ASSERT_TRUE(log.Start(error)) << error;
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  for (int n = 0; n < 100; ++n) log.Push(Numbered(n));
  ASSERT_TRUE(told.WaitFor(1));
  for (int n = 100; n < 200; ++n) log.Push(Numbered(n));  // lost too, and not told again
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  log.Push(Numbered(200));
  ASSERT_TRUE(told.WaitFor(2));
  log.Stop();
  EXPECT_EQ(told.sentences, (std::vector<std::string>{
      "the traffic log " + path + " could not be written: File too large; its lines are lost until it can",
      "the traffic log " + path + " is written again"}));
  EXPECT_EQ(Lines(path).back(), Numbered(200));
}

}  // namespace
}  // namespace zelvan
