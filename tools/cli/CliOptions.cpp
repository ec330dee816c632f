#include "CliOptions.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "protocol/CommandSet.h"

namespace zelvan::cli {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A whole decimal number from 1 to INT_MAX, nothing else around it.
bool ParseCount(const std::string& text, int& value) {
  if (text.empty()) return false;
  long long n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    if (n > INT_MAX) return false;
  }
  if (n < 1) return false;
  value = static_cast<int>(n);
  return true;
}

bool IsParamName(const std::string& name) {
  return name == "temp-setpoint" || name == "temp-deviation" || name == "humidity-setpoint" ||
         name == "humidity-deviation";
}

}  // namespace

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

const char* CliOptions::UsageText() {
  return "usage: zelvan-cli [--port NAME] [--baud TEXT] [--address TEXT] [--json] COMMAND [ARGS]\n"
         "       zelvan-cli --help | --version\n"
         "commands:\n"
         "  send CODE                 one command by its hex code (42, 4d, 0x83)\n"
         "  read-info                 read clock, protocol version, address and maker data\n"
         "  poll [--cycles N]         poll 42 43 47 4d 82 83; without --cycles until SIGINT/SIGTERM\n"
         "  set-param NAME VALUE      NAME: temp-setpoint, temp-deviation, humidity-setpoint,\n"
         "                            humidity-deviation\n"
         "  set-clock [Y M D h m s]   set the module clock; default: now at UTC+8\n"
         "  power on|off              switch the unit on or off\n"
         "defaults: --port COM1 --baud 9600 --address 01\n"
         "exit status: 0 every transaction answered, 1 one failed, 2 port or usage error,\n"
         "  3 the port was lost (the unit hung up), 4 the output could not be written,\n"
         "  130 ended by SIGINT, 143 by SIGTERM (128 + the signal)\n"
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
    if (optionsEnded || a.rfind("--", 0) != 0 || a == "--cycles" || a.rfind("--cycles=", 0) == 0) {
      words.push_back(a);  // --cycles belongs to poll and is read with it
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
  return out.TakeCommand(words, error) ? ParseStatus::kOk : ParseStatus::kUsage;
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
  if (name == "--json") {
    if (hasValue) error = "--json takes no value";
    json = true;
    return !hasValue;
  }
  std::string* target = name == "--port"      ? &port
                        : name == "--baud"    ? &baud
                        : name == "--address" ? &address
                                              : nullptr;
  if (target == nullptr) {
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
  *target = value;
  return true;
}

bool CliOptions::TakeCommand(const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error = "no command given";
    return false;
  }
  const std::string& verb = words[0];
  const size_t argc = words.size() - 1;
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
  if (verb == "poll") return TakePoll(words, error);
  if (verb == "set-param" && argc == 2 && IsParamName(words[1])) {
    command = CliCommand::kSetParam;
    paramName = words[1];
    paramValue = words[2];
    return true;
  }
  if (verb == "set-clock" && (argc == 0 || argc == 6)) {
    command = CliCommand::kSetClock;
    clockFields.assign(words.begin() + 1, words.end());
    return true;
  }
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
  if (words.size() == 1) return true;
  std::string text;
  if (words.size() == 3 && words[1] == "--cycles") {
    text = words[2];
  } else if (words.size() == 2 && words[1].rfind("--cycles=", 0) == 0) {
    text = words[1].substr(9);
  } else {
    error = "poll takes only --cycles N";
    return false;
  }
  if (ParseCount(text, cycles)) return true;
  error = "--cycles needs a whole number from 1 to " + std::to_string(INT_MAX);
  return false;
}

}  // namespace zelvan::cli
