// zelvan-cli list-ports [PATH...]: the serial devices with their by-id
// names, driver, USB identity and who holds them, as a table or, with
// --json, one JSON document. Without paths, every serial device the system
// has; with paths, those (a pseudo-terminal, a symbolic link).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "PortSurvey.h"

namespace zelvan::cli {

class CliListPorts {
 public:
  CliListPorts(PortSurvey survey, std::FILE* out, std::FILE* err)
      : survey_(std::move(survey)), out_(out), err_(err) {}

  // 0 when a port was listed, 1 when there is none, 2 when a path given
  // does not exist (the others are listed).
  int Run(const std::vector<std::string>& paths, bool json);

  // One port's table line and its by-id lines under it.
  static std::string TableEntry(const SerialPortInfo& port);
  // {"path": ..., "byId": [...], "driver": ... or null, "usb": {...} or
  //  null, "lockedBy": PID or null, "heldBy": [{"pid": N, "program": ...}]}
  static std::string JsonEntry(const SerialPortInfo& port);

 private:
  PortSurvey survey_;
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace zelvan::cli
