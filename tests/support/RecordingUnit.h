// A unit on a pseudo-terminal of the test's own that notes the command
// code of every request it reads, in order, and answers each with a valid
// frame carrying no INFO, so every transaction ends at its first attempt.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace harness {

class RecordingUnit {
 public:
  RecordingUnit();
  ~RecordingUnit();
  RecordingUnit(const RecordingUnit&) = delete;
  RecordingUnit& operator=(const RecordingUnit&) = delete;

  bool Ready() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& PortPath() const { return path_; }
  // The CID2 of every request so far, as two upper-case hex digits.
  std::vector<std::string> Commands() const;

 private:
  void Serve();
  void Take(const std::string& frame);

  std::string path_;
  int master_ = -1;
  int slave_ = -1;  // held open so the master never sees a hang-up
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace harness
