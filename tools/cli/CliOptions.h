// The command line of zelvan-cli: the console's boxes as options, then one
// command with its arguments.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "insight/mqtt/MqttOptions.h"

namespace zelvan::cli {

enum class CliCommand { kNone, kSend, kReadInfo, kPoll, kSetParam, kSetClock, kPower, kScan, kTest, kListPorts };

enum class ParseStatus {
  kOk,
  kHelp,     // --help: print the usage text and stop
  kVersion,  // --version: print the version and stop
  kUsage,    // malformed: print the error and the usage text, exit 2
};

class CliOptions {
 public:
  // `args` excludes the program name. On kUsage, `error` says what is wrong.
  static ParseStatus Parse(const std::vector<std::string>& args, CliOptions& out,
                           std::string& error);
  static std::string UsageText();

  // The console's defaults for its port, baud and address boxes.
  std::string port = "COM1";
  std::string baud = "9600";
  std::string address = "01";
  bool json = false;
  bool fast = false;        // each wait ends at the first whole frame
  int gapMs = 0;            // pause before each transaction but the first
  std::string recordDir;    // empty: no recording

  CliCommand command = CliCommand::kNone;
  uint8_t code = 0;          // send
  int cycles = -1;           // poll; -1 until a signal
  bool reconnect = false;    // poll: a lost port is opened again, every second
  std::string paramName;     // set-param
  int16_t paramValue = 0;    // set-param: whole units, within the field's range
  bool clockGiven = false;   // set-clock: false for now at UTC+8
  std::array<int, 6> clock{};  // set-clock: year, month, day, hour, minute, second
  bool powerOn = true;       // power
  int scanFrom = 1;          // scan: first and last address
  int scanTo = 254;
  int scanTimeoutMs = 0;     // scan: 0 for the fixed wait
  bool scanProgress = false; // scan: a line per address on stderr
  MqttOptions mqtt;          // --mqtt URL and its companions, for any command
  // test: the plan, and what the command line says over it.
  std::string planFile;
  std::string junitFile;               // empty: no JUnit file
  std::vector<std::string> ports;      // every --port, in order
  std::vector<uint8_t> addresses;      // --address as a list
  bool baudGiven = false;
  // A service's output, for any command: --quiet, --log FILE, --log-max SIZE.
  bool quiet = false;                    // no traffic log on stdout: events and a summary
  std::string logFile;                   // empty: no traffic-log file
  uint64_t logMaxBytes = 10ULL << 20;    // the file rotates before it passes this
  std::vector<std::string> portPaths;    // list-ports: the paths given, none for every device

 private:
  bool TakeGlobalOption(const std::vector<std::string>& args, size_t& i, std::string& error);
  bool TakeOptionValue(const std::string& name, const std::string& value, std::string& error);
  bool TakeServiceOption(const std::string& name, const std::string& value, std::string& error);
  bool TakeCommand(const std::vector<std::string>& words, std::string& error);
  bool TakePoll(const std::vector<std::string>& words, std::string& error);
  bool TakeScan(const std::vector<std::string>& words, std::string& error);
  bool TakeSetParam(const std::vector<std::string>& words, std::string& error);
  bool TakeSetClock(const std::vector<std::string>& words, std::string& error);
  bool TakeTest(const std::vector<std::string>& words, std::string& error);
};

// Two hex digits, either case, optional 0x, naming one of the twelve
// commands. False for anything else.
bool ParseCommandCode(const std::string& text, uint8_t& code);

// A size in bytes: decimal digits, optionally followed by K, M or G (powers
// of 1024), from `low` to `high` bytes. False for anything else.
bool ParseByteSize(const std::string& text, uint64_t low, uint64_t high, uint64_t& bytes);

}  // namespace zelvan::cli
