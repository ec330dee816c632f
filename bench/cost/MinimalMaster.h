// The least a master can do on a pseudo-terminal or a raw TCP port: the poll cycle's six
// requests in turn, each written whole, its answer read up to EOI, the next
// written at once. No checks, no logs, no records: what the line and the
// unit allow, against which the console's fast mode is measured.
#pragma once

#include <string>

namespace zelvan::bench {

struct MasterRun {
  long long transactions = 0;  // answered, each up to its EOI
  double wallMs = 0;
  bool ok = false;             // the port opened and every answer came within 2 s
};

// Polls `port` for `ms`: a pty at 9600 baud, or tcp://127.0.0.1:PORT (a
// device server's raw port, which sets the line's rate itself).
MasterRun RunMinimalMaster(const std::string& port, int ms);

}  // namespace zelvan::bench
