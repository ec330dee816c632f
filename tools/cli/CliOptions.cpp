#include "CliOptions.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "TerminalText.h"
#include "protocol/ClockRange.h"
#include "protocol/CommandSet.h"
#include "util/AddressList.h"
#include "util/NumberText.h"

namespace zelvan::cli {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "<need>; "<typed>" is not a number" and the like: what the option takes,
// then what was typed and why it is refused.
std::string Refusal(const std::string& need, const std::string& text, NumberRead read,
                    const char* notANumber = "is not a whole number in decimal digits") {
  const char* why = read == NumberRead::kOutOfRange ? "is outside that range"
                    : read == NumberRead::kTooPrecise ? "has more precision than that"
                                                      : notANumber;
  return need + "; " + TerminalText::Quoted(text) + " " + why;
}

// Decimal digits from `low` to `high`; otherwise `error` says `need`.
template <typename Int>
bool ReadNumber(const std::string& text, int64_t low, int64_t high, const std::string& need,
                Int& value, std::string& error) {
  int64_t n = 0;
  const NumberRead read = NumberText::ReadWhole(text, low, high, n);
  if (read == NumberRead::kOk) {
    value = static_cast<Int>(n);
    return true;
  }
  error = Refusal(need, text, read);
  return false;
}

std::string Range(int64_t low, int64_t high) {
  return "from " + std::to_string(low) + " to " + std::to_string(high);
}

// The options read with their command, not as global ones.
bool IsCommandOption(const std::string& arg) {
  const std::string name = arg.substr(0, arg.find('='));
  return name == "--cycles" || name == "--from" || name == "--to" || name == "--timeout" ||
         name == "--progress" || name == "--reconnect" || name == "--junit";
}

constexpr int kMaxGapMs = 60000;
constexpr int kMaxTimeoutMs = 60000;
constexpr int kMaxAddress = 255;
// Linux's highest standard rate; the serial layer sets any rate below it.
constexpr int kMaxBaud = 4000000;

bool IsParamName(const std::string& name) {
  return name == "temp-setpoint" || name == "temp-deviation" || name == "humidity-setpoint" ||
         name == "humidity-deviation";
}

// --log-max: below a few lines a file would rotate at every line.
constexpr uint64_t kMinLogBytes = 4096;
constexpr uint64_t kMaxLogBytes = 1ULL << 40;

}  // namespace

bool ParseByteSize(const std::string& text, uint64_t low, uint64_t high, uint64_t& bytes) {
  std::string digits = text;
  int shift = 0;
  if (!digits.empty()) {
    switch (std::toupper(static_cast<unsigned char>(digits.back()))) {
      case 'K': shift = 10; break;
      case 'M': shift = 20; break;
      case 'G': shift = 30; break;
      default: break;
    }
    if (shift > 0) digits.pop_back();
  }
  int64_t n = 0;
  const auto limit = static_cast<int64_t>(high >> shift);
  if (NumberText::ReadWhole(digits, 0, limit, n) != NumberRead::kOk) return false;
  const uint64_t value = static_cast<uint64_t>(n) << shift;
  if (value < low || value > high) return false;
  bytes = value;
  return true;
}

bool ParseCommandCode(const std::string& text, uint8_t& code) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
  }
  if (digits.size() != 2) return false;
  const int high = HexValue(digits[0]);
  const int low = HexValue(digits[1]);
  if (high < 0 || low < 0) return false;
  const auto value = static_cast<uint8_t>(high * 16 + low);
  if (std::find(kCommandList.begin(), kCommandList.end(), value) == kCommandList.end()) {
    return false;
  }
  code = value;
  return true;
}

// The ranges are the ones the options are read with.
std::string CliOptions::UsageText() {
  const std::string setpoints = Range(kSetpointMin, kSetpointMax);
  return "usage: zelvan-cli [--port NAME] [--baud RATE] [--address N] [--json] [--fast]\n"
         "                  [--gap MS] [--record DIR] [--mqtt URL ...] [--quiet]\n"
         "                  [--log FILE [--log-max SIZE]] COMMAND [ARGS]\n"
         "       zelvan-cli --help | --version\n"
         "commands:\n"
         "  send CODE                 one command by its hex code (42, 4d, 0x83)\n"
         "  read-info                 read clock, protocol version, address and maker data\n"
         "  poll [--cycles N] [--reconnect]\n"
         "                            poll 42 43 47 4d 82 83; without --cycles until SIGINT/SIGTERM\n"
         "                            (N " + Range(1, INT_MAX) + "); --reconnect: a lost port is\n"
         "                            opened again every second, the poll held meanwhile\n"
         "  set-param NAME VALUE      NAME: temp-setpoint, temp-deviation (whole degrees C),\n"
         "                            humidity-setpoint, humidity-deviation (whole percent);\n"
         "                            VALUE " + setpoints + "\n"
         "  set-clock [Y M D h m s]   set the module clock (Y " + Range(kClockYearMin, kClockYearMax) +
         ", a date\n"
         "                            of the calendar); default: now at UTC+8\n"
         "  power on|off              switch the unit on or off\n"
         "  scan [--from N] [--to N] [--timeout MS] [--progress]\n"
         "                            one 50 per address (" + Range(0, kMaxAddress) +
         ", default 1 to 254),\n"
         "                            waiting at most MS (" + Range(1, kMaxTimeoutMs) +
         "), then 4f and 51\n"
         "                            of each that answered; prints a table (--json: units)\n"
         "  list-ports [PATH...]      the serial devices (or the paths given): their\n"
         "                            /dev/serial/by-id names, driver, USB vendor and\n"
         "                            product, and who holds each (lock file, open file);\n"
         "                            opens no port; --json: {\"ports\": [...]}\n"
         "  test PLAN.toml [--junit FILE]\n"
         "                            run a test plan: a table line per step, a summary\n"
         "                            per unit; --junit writes a JUnit XML report to FILE,\n"
         "                            --json ends with the report as JSON, --record also\n"
         "                            writes it into the recording's folder. --port (again\n"
         "                            for each line, run in parallel), --address N or a\n"
         "                            list such as 1,2,3 (tested one after the other),\n"
         "                            --baud and --fast replace the plan's. The first\n"
         "                            SIGINT/SIGTERM ends each unit after its step under\n"
         "                            way, its restores still run; a second ends at once.\n"
         "                            Exit status 0 every unit passed, 1 one failed, 2 a\n"
         "                            bad plan (file:line:column) or port, 3 a port lost,\n"
         "                            128 + the signal when stopped\n"
         "options:\n"
         "  --port NAME               the serial port: COMn, a name in /dev, or a path;\n"
         "                            a device server: tcp://HOST:PORT, socket://HOST:PORT\n"
         "                            (raw) or rfc2217://HOST:PORT (sets its line to --baud)\n"
         "  --baud RATE               bits per second, decimal digits " + Range(1, kMaxBaud) + "\n"
         "  --address N               the unit's address, decimal digits " +
         Range(0, kMaxAddress) + ";\n"
         "                            poll and test take a list such as 1,2,3 (poll: each\n"
         "                            unit in turn every cycle, --json adds perUnit)\n"
         "  --json                    end with a JSON report, per-command figures included\n"
         "  --fast                    end each wait at the first whole answer and take only\n"
         "                            the answer to the request sent: drop what is on the\n"
         "                            line before sending; after an attempt with no whole\n"
         "                            answer, wait for the line to be quiet for the wait\n"
         "                            (plus --gap)\n"
         "  --gap MS                  pause MS (" + Range(0, kMaxGapMs) +
         ", default 0) between transactions\n"
         "  --record DIR              record frames.csv, values.csv and alarms.csv in a new\n"
         "                            folder in DIR (which must exist) named by the start time\n"
         "  --quiet                   no traffic log on stdout: a line on stderr for each\n"
         "                            event that matters (the port lost or back, a unit that\n"
         "                            stops or starts answering, the broker lost or back, a\n"
         "                            recording or log file error), then a summary on stdout\n"
         "  --log FILE                append the traffic log to FILE, written on a thread of\n"
         "                            its own; FILE rotates to FILE.1 .. FILE.3 at --log-max\n"
         "  --log-max SIZE            the size FILE rotates at: 4K to 1024G, such as 512K or\n"
         "                            10M (default 10M)\n"
         "publishing to an MQTT broker, for any command:\n" +
         MqttOptions::HelpText(28, 80) +
         "defaults: --port COM1 --baud 9600 --address 01\n"
         "exit status: 0 every transaction answered, 1 one failed (scan: no unit answered),\n"
         "  2 port or usage error, 3 the port was lost (the unit hung up), 4 the output\n"
         "  could not be written, 5 the recording could not start or stopped on a write\n"
         "  error, 130 ended by SIGINT, 143 by SIGTERM (128 + the signal)\n"
         "SIGINT/SIGTERM end any command at once: the attempt under way is abandoned,\n"
         "nothing more is sent, and the log and --json report are printed; the\n"
         "report's \"result\" is 0 when every transaction run was answered, else 1\n"
         "(one cut short counts as failed unless its answer had come)\n";
}

ParseStatus CliOptions::Parse(const std::vector<std::string>& args, CliOptions& out,
                              std::string& error) {
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.rfind("--", 0) != 0 || IsCommandOption(a)) {
      words.push_back(a);  // --cycles and scan's options are read with their command
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help") return ParseStatus::kHelp;
    if (a == "--version") return ParseStatus::kVersion;
    if (!out.TakeGlobalOption(args, i, error)) return ParseStatus::kUsage;
  }
  return out.TakeCommand(words, error) && out.mqtt.Check(error) ? ParseStatus::kOk
                                                                 : ParseStatus::kUsage;
}

bool CliOptions::TakeGlobalOption(const std::vector<std::string>& args, size_t& i,
                                  std::string& error) {
  std::string name = args[i];
  std::string value;
  bool hasValue = false;
  if (const size_t eq = name.find('='); eq != std::string::npos) {
    value = name.substr(eq + 1);
    name = name.substr(0, eq);
    hasValue = true;
  }
  if (name == "--json" || name == "--fast" || name == "--quiet") {
    if (hasValue) error = name + " takes no value";
    (name == "--json" ? json : name == "--fast" ? fast : quiet) = true;
    return !hasValue;
  }
  const MqttOptionSpec* publishing = MqttOptions::Find(name);
  if (publishing != nullptr && publishing->value == nullptr) {
    if (hasValue) error = name + " takes no value";
    return !hasValue && mqtt.Take(name, {}, error);
  }
  const bool known = publishing != nullptr || name == "--port" || name == "--baud" ||
                     name == "--address" || name == "--gap" || name == "--record" ||
                     name == "--log" || name == "--log-max";
  if (!known) {
    error = "unknown option " + name;
    return false;
  }
  if (!hasValue) {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    value = args[++i];
  }
  if (publishing != nullptr) return mqtt.Take(name, value, error);
  return TakeOptionValue(name, value, error);
}

bool CliOptions::TakeServiceOption(const std::string& name, const std::string& value,
                                   std::string& error) {
  if (name == "--log") {
    if (!value.empty()) {
      logFile = value;
      return true;
    }
    error = "--log needs a file";
    return false;
  }
  if (ParseByteSize(value, kMinLogBytes, kMaxLogBytes, logMaxBytes)) return true;
  error = "--log-max needs a size from 4K to 1024G, decimal digits with K, M or G such as 10M; " +
          TerminalText::Quoted(value) + " is not one";
  return false;
}

bool CliOptions::TakeOptionValue(const std::string& name, const std::string& value,
                                 std::string& error) {
  if (name == "--log" || name == "--log-max") return TakeServiceOption(name, value, error);
  if (name == "--gap") {
    return ReadNumber(value, 0, kMaxGapMs, "--gap needs milliseconds " + Range(0, kMaxGapMs),
                      gapMs, error);
  }
  if (name == "--baud") {
    int rate = 0;
    if (!ReadNumber(value, 1, kMaxBaud,
                    "--baud needs a rate in bits per second " + Range(1, kMaxBaud) +
                        ", in decimal digits such as 9600 or 115200",
                    rate, error)) {
      return false;
    }
    baud = std::to_string(rate);
    baudGiven = true;
    return true;
  }
  if (name == "--address" && value.find(',') != std::string::npos) {
    std::string why;
    if (ParseAddressList(value, addresses, why)) {
      address = std::to_string(addresses.front());  // the others' commands go to the first
      return true;
    }
    error = "--address needs addresses " + Range(0, kMaxAddress) +
            ", comma-separated, each once; " + why;
    return false;
  }
  if (name == "--address") {
    int unit = 0;
    if (!ReadNumber(value, 0, kMaxAddress,
                    "--address needs a unit address " + Range(0, kMaxAddress) +
                        " in decimal digits, such as 1 or 01",
                    unit, error)) {
      return false;
    }
    address = value;  // read as the address box reads it: "01" is 1
    addresses = {static_cast<uint8_t>(unit)};
    return true;
  }
  if (name == "--record") {
    if (!value.empty()) {
      recordDir = value;
      return true;
    }
    error = "--record needs a folder";
    return false;
  }
  port = value;
  ports.push_back(value);
  return true;
}

bool CliOptions::TakeCommand(const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error = "no command given";
    return false;
  }
  const std::string& verb = words[0];
  const size_t argc = words.size() - 1;
  if (verb != "poll" && std::find(words.begin(), words.end(), "--reconnect") != words.end()) {
    error = "--reconnect is for poll only: other commands end with their port";
    return false;
  }
  if (verb != "test" && verb != "poll" && addresses.size() > 1) {
    error = "--address takes a list only with poll and test";
    return false;
  }
  if (verb == "send" && argc == 1) {
    command = CliCommand::kSend;
    if (ParseCommandCode(words[1], code)) return true;
    error = "not one of the twelve command codes: " + words[1];
    return false;
  }
  if (verb == "read-info" && argc == 0) {
    command = CliCommand::kReadInfo;
    return true;
  }
  if (verb == "test" && (quiet || !logFile.empty())) {
    error = "--quiet and --log are not for test: it prints its own table of steps";
    return false;
  }
  if (verb == "list-ports") {
    command = CliCommand::kListPorts;
    portPaths.assign(words.begin() + 1, words.end());
    return true;
  }
  if (verb == "poll") return TakePoll(words, error);
  if (verb == "scan") return TakeScan(words, error);
  if (verb == "test") return TakeTest(words, error);
  if (verb == "set-param" && argc == 2 && IsParamName(words[1])) return TakeSetParam(words, error);
  if (verb == "set-clock" && (argc == 0 || argc == 6)) return TakeSetClock(words, error);
  if (verb == "power" && argc == 1 && (words[1] == "on" || words[1] == "off")) {
    command = CliCommand::kPower;
    powerOn = words[1] == "on";
    return true;
  }
  error = "bad command or arguments: " + verb;
  return false;
}

bool CliOptions::TakePoll(const std::vector<std::string>& words, std::string& error) {
  command = CliCommand::kPoll;
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "--reconnect") {
      reconnect = true;
      continue;
    }
    std::string text;
    if (words[i] == "--cycles" && i + 1 < words.size()) {
      text = words[++i];
    } else if (words[i].rfind("--cycles=", 0) == 0) {
      text = words[i].substr(9);
    } else {
      error = "poll takes only --cycles N and --reconnect";
      return false;
    }
    if (!ReadNumber(text, 1, INT_MAX, "--cycles needs a whole number " + Range(1, INT_MAX), cycles, error)) {
      return false;
    }
  }
  return true;
}

bool CliOptions::TakeScan(const std::vector<std::string>& words, std::string& error) {
  command = CliCommand::kScan;
  for (size_t i = 1; i < words.size(); ++i) {
    std::string name = words[i];
    std::string value;
    const size_t eq = name.find('=');
    if (eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "--progress" && eq == std::string::npos) {
      scanProgress = true;
      continue;
    }
    if (name != "--from" && name != "--to" && name != "--timeout") {
      error = "scan takes only --from N, --to N, --timeout MS and --progress";
      return false;
    }
    if (eq == std::string::npos) {
      if (++i >= words.size()) {
        error = name + " needs a value";
        return false;
      }
      value = words[i];
    }
    const bool ok =
        name == "--timeout"
            ? ReadNumber(value, 1, kMaxTimeoutMs,
                         "--timeout needs milliseconds " + Range(1, kMaxTimeoutMs), scanTimeoutMs,
                         error)
            : ReadNumber(value, 0, kMaxAddress, name + " needs an address " + Range(0, kMaxAddress),
                         name == "--from" ? scanFrom : scanTo, error);
    if (!ok) return false;
  }
  if (scanFrom <= scanTo) return true;
  error = "scan needs --from at or below --to, not " + std::to_string(scanFrom) + " above " +
          std::to_string(scanTo);
  return false;
}

bool CliOptions::TakeTest(const std::vector<std::string>& words, std::string& error) {
  command = CliCommand::kTest;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.rfind("--junit", 0) == 0) {
      if (word.size() > 7 && word[7] == '=') {
        junitFile = word.substr(8);
      } else if (word.size() == 7 && i + 1 < words.size()) {
        junitFile = words[++i];
      } else if (word.size() == 7) {
        error = "--junit needs a file";
        return false;
      } else {
        error = "unknown option " + word;
        return false;
      }
      if (junitFile.empty()) {
        error = "--junit needs a file";
        return false;
      }
    } else if (planFile.empty()) {
      planFile = word;
    } else {
      error = "test takes one plan file, not also " + TerminalText::Quoted(word);
      return false;
    }
  }
  if (!planFile.empty()) return true;
  error = "test needs a plan file";
  return false;
}

// The value as the unit's field holds it: whole units (sent in tenths in
// a signed 16-bit field, so beyond the range it would wrap).
bool CliOptions::TakeSetParam(const std::vector<std::string>& words, std::string& error) {
  command = CliCommand::kSetParam;
  paramName = words[1];
  const std::string units = paramName.rfind("temp-", 0) == 0 ? "whole degrees Celsius"
                                                             : "whole percent relative humidity";
  int64_t value = 0;
  const NumberRead read =
      NumberText::ReadWholeValue(words[2], kSetpointMin, kSetpointMax, value);
  if (read == NumberRead::kOk) {
    paramValue = static_cast<int16_t>(value);
    return true;
  }
  error = Refusal(paramName + " takes " + units + " " + Range(kSetpointMin, kSetpointMax),
                  words[2], read, "is not a number");
  return false;
}

bool CliOptions::TakeSetClock(const std::vector<std::string>& words, std::string& error) {
  command = CliCommand::kSetClock;
  clockGiven = words.size() == 7;
  if (!clockGiven) return true;
  for (size_t k = 0; k < 6; ++k) {
    const ClockField f = ClockRange::Field(k, clock[0], clock[1]);
    const std::string need = "set-clock needs " + ClockRange::Need(k, clock[0], clock[1]);
    if (!ReadNumber(words[k + 1], f.low, f.high, need, clock[k], error)) return false;
  }
  return true;
}

}  // namespace zelvan::cli
