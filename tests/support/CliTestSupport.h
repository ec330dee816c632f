// Shared pieces of the zelvan-cli end-to-end tests: running the CLI on a
// simulator's port, masking time stamps, and reading the JSON document.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/CliJson.h"
#include "support/CliProcess.h"
#include "support/SimProcess.h"

namespace zelvan::e2e {

// Ends a command that hangs: far above any run here (a silent command
// takes about 2 s), far below the test runner's own limit.
inline constexpr int kCliTimeoutMs = 60000;

// Runs zelvan-cli with --port set to the simulator's port.
CliResult RunOn(const SimProcess& sim, std::vector<std::string> args);

// The line with its trailing "(hh:mm:ss)" stamp replaced by "(T)"; a line
// without a well-formed stamp is returned unchanged.
std::string Unstamped(const std::string& line);
std::vector<std::string> Unstamped(const std::vector<std::string>& lines);

// The lines that start with `prefix`.
std::vector<std::string> LinesStarting(const std::vector<std::string>& lines,
                                       const std::string& prefix);
// The lines of a simulator's --trace that start with `prefix`.
size_t TraceCount(const std::string& trace, const std::string& prefix);
// The traffic-log lines only: the output without the JSON document.
std::vector<std::string> LogLines(const std::vector<std::string>& lines);

// The JSON document on the last line of the output, flattened.
struct JsonDoc {
  bool ok = false;
  std::string error;
  std::map<std::string, JsonLeaf> leaves;

  long long Int(const std::string& path) const;    // -999999 when absent or not whole
  std::string Raw(const std::string& path) const;  // a number or literal as written
  std::string Text(const std::string& path) const;  // "<absent>" when absent
};
JsonDoc LastJson(const std::vector<std::string>& lines);

}  // namespace zelvan::e2e
