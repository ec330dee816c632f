// A pseudo-terminal whose far (master) end a test plays as the device.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zelvan::test {

class PtyPair {
 public:
  PtyPair();  // check Ok()
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return master_ >= 0 && !path_.empty(); }
  const std::string& Path() const { return path_; }  // the port to open

  void Write(const std::string& bytes);
  // As Write, but gives up once the line has taken nothing for `timeoutMs`
  // (no one reads the far end); false then.
  bool WriteWithin(const std::string& bytes, int timeoutMs);
  // Reads until `n` bytes came or `timeoutMs` passed; returns what came.
  std::string Read(size_t n, int timeoutMs = 2000);
  // Reads up to and including the next 0x0D (one request frame).
  std::string ReadFrame(int timeoutMs = 2000);
  // Whatever is waiting now, without waiting.
  std::string ReadAvailable();
  void CloseMaster();  // the device vanishes
  int MasterFd() const { return master_; }  // for a far end that writes by itself

 private:
  int master_ = -1;
  std::string path_;
};

// Polls `done` every millisecond for at most `timeoutMs`.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace zelvan::test
