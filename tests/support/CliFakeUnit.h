// A scripted unit on a pseudo-terminal of the test's own, for answers the
// simulator never gives (control characters, NULs and invalid GBK in the
// maker texts). It answers every request frame with one fixed frame.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace zelvan::e2e {

class CliFakeUnit {
 public:
  explicit CliFakeUnit(std::string answer);
  ~CliFakeUnit();  // stops answering, joins, closes
  CliFakeUnit(const CliFakeUnit&) = delete;
  CliFakeUnit& operator=(const CliFakeUnit&) = delete;

  bool Ready() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& PortPath() const { return path_; }

  // A frame as a unit sends it: SOI, VER 21, ADR 01, CID1 60, RTN 00,
  // LENGTH, then `info` as it is (the 0x51 layout), CHKSUM, EOI.
  static std::string RawAnswer(const std::string& info);

 private:
  void Serve();

  std::string answer_;
  std::string path_;
  int master_ = -1;
  int slave_ = -1;  // held open so the master never sees a hang-up
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace zelvan::e2e
