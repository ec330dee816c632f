// The command line of zelvan-cli: the console's boxes as options, then one
// command with its arguments. Every option is declared once, in the table
// Table() returns, with its value, range and help; the usage text is
// printed from it, and profiles read their keys through it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CliProfile.h"

#include "insight/mqtt/MqttOptions.h"
#include "protocol/ClockRange.h"
#include "util/ListenAddress.h"

namespace zelvan::cli {

enum class CliCommand { kNone, kSend, kReadInfo, kPoll, kSetParam, kSetClock, kPower, kScan, kTest,
                        kMonitor, kListPorts };

enum class ParseStatus {
  kOk,
  kHelp,     // -h, --help: print the usage text and stop
  kVersion,  // -v, --version: print the version and stop
  kUsage,    // malformed: print the error and where the help is, exit 2
};

// Each command's own arguments.
struct SendArgs {
  uint8_t code = 0;
};
struct PollArgs {
  int cycles = -1;         // -1 until a signal
  bool reconnect = false;  // a lost port is opened again, every second
};
struct SetParamArgs {
  std::string name;
  int16_t value = 0;  // whole units, within the field's range
};
struct SetClockArgs {
  bool given = false;         // false for now at UTC+8
  std::array<int, 6> clock{};  // year, month, day, hour, minute, second
};
struct PowerArgs {
  bool on = true;
};
struct ScanArgs {
  int from = 1;  // first and last address
  int to = 254;
  int timeoutMs = 0;      // 0 for the fixed wait
  bool progress = false;  // a line per address on stderr
};
struct ListPortsArgs {
  std::vector<std::string> paths;  // none: every serial device
};
struct TestArgs {
  std::string planFile;
  std::string junitFile;  // empty: no JUnit file
};
// Listening only, to one port or to two (each direction of an RS-232 tap).
struct MonitorArgs {
  int seconds = 0;  // 0: until a signal
};
// The rates --baud auto tries, in order: the standard ones from 1200 up.
inline constexpr std::array<int, 7> kAutoBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600};
// monitor takes one port, or one for each direction.
inline constexpr size_t kMaxMonitorPorts = 2;

class CliOptions;

// One option: its name and value as the usage shows them, the command it
// belongs to (kNone: any), a number's range, what a refused value needs
// and the help ("{range}" in either reads "from LOW to HIGH"), and how the
// value is taken.
struct CliOptionRow {
  const char* name;            // "--gap"
  const char* value = nullptr;  // "MS"; nullptr for a switch
  CliCommand command = CliCommand::kNone;
  int64_t low = 0;
  int64_t high = 0;
  const char* need = nullptr;  // after "--gap needs ": "milliseconds {range}"
  const char* help = "";
  bool (*take)(CliOptions& options, const CliOptionRow& row, const std::string& value,
               std::string& error) = nullptr;
};

class CliOptions {
 public:
  // `args` excludes the program name. On kUsage, `error` says what is wrong.
  // A profile's options come first, each one the command line does not give
  // (a command's own only for that command); a refused one's error starts
  // with its file, line and column.
  static ParseStatus Parse(const std::vector<std::string>& args, CliOptions& out,
                           std::string& error, const std::vector<ProfileEntry>& profile = {});
  static std::string UsageText();
  static std::span<const CliOptionRow> Table();
  // The option of the table named `name` ("--gap"); nullptr for any other.
  static const CliOptionRow* Find(std::string_view name);
  // "from 0 to 60000".
  static std::string Range(int64_t low, int64_t high);

  // The console's defaults for its port, baud and address boxes.
  std::string port = "COM1";
  std::string baud = "9600";
  std::string address = "01";
  bool json = false;
  bool fast = false;        // each wait ends at the first whole frame
  int gapMs = 0;            // pause before each transaction but the first
  std::string recordDir;    // empty: no recording
  MqttOptions mqtt;         // --mqtt URL and its companions, for any command
  std::vector<std::string> ports;  // every --port, in order (test: a line each)
  std::vector<uint8_t> addresses;  // --address as a list
  bool baudGiven = false;
  bool baudAuto = false;  // --baud auto (monitor): the rate searched for on the heard bytes
  std::string profileName;  // --profile NAME: a table of the profile file
  std::string configFile;   // --config FILE: the profile file, in place of the user's
  bool faultInProfile = false;  // on kUsage: the error is a profile's value, not the command line's
  // A service's output, for any command but test: --quiet, --log FILE, --log-max SIZE.
  bool quiet = false;                  // no traffic log on stdout: events and a summary
  std::string logFile;                 // empty: no traffic-log file
  uint64_t logMaxBytes = 10ULL << 20;  // the file rotates before it passes this
  // --metrics [ADDRESS:]PORT: the line served for Prometheus, for any command but test.
  bool metrics = false;
  ListenAddress metricsAt;

  CliCommand command = CliCommand::kNone;
  SendArgs send;
  PollArgs poll;
  SetParamArgs setParam;
  SetClockArgs setClock;
  PowerArgs power;
  ScanArgs scan;
  TestArgs test;
  ListPortsArgs listPorts;
  MonitorArgs monitor;

 private:
  bool TakeOption(const std::vector<std::string>& args, size_t& i, std::string& error);
  bool TakeCommand(const std::vector<std::string>& words, std::string& error);
  bool TakeProfile(CliCommand forCommand, std::string& error);
  bool TakeCommandOptions(const std::vector<std::string>& words, std::vector<std::string>& rest,
                          std::string& error);
  bool TakeSetParam(const std::vector<std::string>& words, std::string& error);
  bool TakeSetClock(const std::vector<std::string>& words, std::string& error);
  bool TakeTestPlan(const std::vector<std::string>& words, std::string& error);

  std::vector<ProfileEntry> profile_;  // those the command line leaves to the profile
};

// A hex byte as ReadHexByte reads it ("42", "0x4d") naming one of the
// twelve commands. False for anything else.
bool ParseCommandCode(const std::string& text, uint8_t& code);

}  // namespace zelvan::cli
