// Command line of the simulated unit: each option declared once, in a
// table with its value and help, which --help prints.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zelvan::sim {

enum class OptionsStatus {
  kRun,         // options read; serve
  kHelp,        // -h, --help: print the help text and exit 0
  kVersion,     // -v, --version: print the version and exit 0
  kUsageError,  // message says what was wrong; exit 2
};

class SimOptions {
 public:
  std::vector<uint8_t> addresses{1};  // one unit for each, in the order given
  std::string linkPath;  // empty: no link
  bool listen = false;   // a TCP port in place of the pseudo-terminal
  std::string listenHost = "127.0.0.1";
  uint16_t listenPort = 0;  // 0: any free one
  uint32_t seed = 1;
  double dropRate = 0.0;
  double corruptRate = 0.0;
  int delayMs = 0;
  double noiseRate = 0.0;
  double splitRate = 0.0;
  std::set<uint8_t> silentCodes;
  std::array<uint8_t, 3> alarms{};  // bytes 3..5 of the 0x82 answer
  int answerAs = -1;                // the ADR of every answer; -1: the unit's own
  long hangupAfter = 0;             // 0: never
  bool steady = false;
  bool drift = false;
  bool pace = false;
  int turnaroundMs = 3;
  bool turnaroundGiven = false;
  bool trace = false;
  bool jabber = false;  // random bytes without pause between the answers
  // Taps: copies of the line for a listener (both directions, or each).
  std::string tapPath;
  std::string tapRxPath;
  std::string tapTxPath;

  // Reads argv[1..argc-1]; on kUsageError `message` says why.
  static OptionsStatus Parse(int argc, const char* const* argv, SimOptions& out,
                             std::string& message);
  static std::string HelpText();
  static std::string UsageLine();

 private:
  OptionsStatus CheckCombination(std::string& message) const;
};

}  // namespace zelvan::sim
