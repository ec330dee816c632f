// The unit's end of the line, as the serving loop sees it: a pseudo-
// terminal, or a TCP port a console connects to in place of a serial
// device server.
#pragma once

namespace zelvan::sim {

class SimLine {
 public:
  virtual ~SimLine() = default;
  // The line to read requests from and write answers to; -1 while no
  // console is connected.
  virtual int Fd() const = 0;
  // Readable when a console is waiting to connect; -1 for a line that is
  // always there.
  virtual int ListenFd() const { return -1; }
  // Takes the waiting console; false when none could be taken.
  virtual bool Accept() { return false; }
  // The console went (or is sent away): true when another may connect,
  // false when the line is simply gone.
  virtual bool Drop() { return false; }
  // The rate the client set on the line, in baud; 0 when it set none.
  virtual int LineBaud() const = 0;
  // Waits, at most maxMs, until the console has what was written.
  virtual void WaitDrained(int maxMs) const = 0;
};

}  // namespace zelvan::sim
