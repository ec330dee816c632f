// The unit's end of the line: a pseudo-terminal master in raw mode, with
// its slave held open so the line survives a client closing and reopening.
#pragma once

#include <string>

#include "tools/sim/SimLine.h"

namespace zelvan::sim {

enum class PtyStatus { kOk, kOpenFailed, kLinkFailed };

class PtyPort final : public SimLine {
 public:
  PtyPort() = default;
  ~PtyPort() override { Close(); }
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // On failure `error` holds the failing call and the OS reason.
  PtyStatus Open(std::string& error);
  // Points `path` at the slave; an older symlink there is replaced, any
  // other file is left alone and refused.
  PtyStatus MakeLink(const std::string& path, std::string& error);
  // Waits, at most maxMs, until the client has read what was written, so
  // a hang-up right after an answer does not swallow it.
  void WaitDrained(int maxMs) const override;
  // The rate the client set on the line, in baud; 0 for B0 or a rate
  // termios cannot name. Read anew each time: the client may change it.
  int LineBaud() const override;
  // Closes the line (the client sees a hang-up) and removes the link if it
  // still points at this port.
  void Close();

  int MasterFd() const { return master_; }
  int Fd() const override { return master_; }
  const std::string& SlavePath() const { return slavePath_; }

 private:
  int master_ = -1;
  int slaveHold_ = -1;
  std::string slavePath_;
  std::string linkPath_;
};

}  // namespace zelvan::sim
