/*
 * Turns the argument list into a filled CliOptions or an error text. Parse makes one pass that
 * applies global options as it meets them and collects the other words; TakeCommand then matches
 * those words as a whole, so global options may stand before or after the command. Values are
 * stored while parsing goes on, so after a usage error the object may be partly filled and only a
 * kOk result makes it ready to run.
 */
#include "CliOptions.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "protocol/CommandSet.h"

namespace zelvan::cli {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast to unsigned char matters: tolower is undefined for a negative char, which a non-ASCII
  // byte can be.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A whole decimal number from `low` to `high`, nothing else around it.
bool ParseNumber(const std::string& text, long long low, long long high, int& value) {
  // The digits-only test refuses signs and spaces, while leading zeros pass: "007" is 7. `value`
  // is written on success only, so a default survives a refused text.
  if (text.empty()) return false;
  long long n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Checking after each digit stops a long text before n can overflow: with a high of 255,
    // "2560" ends at 256. It also keeps the final cast to int exact as long as `high` fits an int.
    if (n > high) return false;
  }
  if (n < low) return false;
  value = static_cast<int>(n);
  return true;
}

bool ParseCount(const std::string& text, int& value) { return ParseNumber(text, 1, INT_MAX, value); }

// The options read with their command, not as global ones.
bool IsCommandOption(const std::string& arg) {
  // Compares the part before "=", so "--cycles=5" and "--cycles" are both recognised; without "="
  // the whole argument is the name.
  const std::string name = arg.substr(0, arg.find('='));
  return name == "--cycles" || name == "--from" || name == "--to" || name == "--timeout" ||
         name == "--progress";
}

// The usage text spells this limit out as 60000, so the two change together.
constexpr int kMaxGapMs = 60000;
// The scan's error message carries this limit as literal text.
constexpr int kMaxAddress = 255;

// This check matters beyond the message: CliCommands maps a name it does not know to the
// temperature set-point, so a misspelt name let through here would write that value.
bool IsParamName(const std::string& name) {
  return name == "temp-setpoint" || name == "temp-deviation" || name == "humidity-setpoint" ||
         name == "humidity-deviation";
}

}  // namespace

// Accepts exactly two hex digits of either case, with or without 0x: "4d" and "0x4D" both give 4 *
// 16 + 13 = 77. The result must also be in kCommandList, because the send command later looks up
// its index there. `code` is left alone on failure.
bool ParseCommandCode(const std::string& text, uint8_t& code) {
  std::string digits = text;
  // A bare "0x" is too short for the prefix to be cut; it stays two characters and fails on the x.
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

// The text is written by hand, so a new option, command, default or exit status has to be added
// here as well.
const char* CliOptions::UsageText() {
  return "usage: zelvan-cli [--port NAME] [--baud TEXT] [--address TEXT] [--json] [--fast]\n"
         "                  [--gap MS] [--record DIR] COMMAND [ARGS]\n"
         "       zelvan-cli --help | --version\n"
         "commands:\n"
         "  send CODE                 one command by its hex code (42, 4d, 0x83)\n"
         "  read-info                 read clock, protocol version, address and maker data\n"
         "  poll [--cycles N]         poll 42 43 47 4d 82 83; without --cycles until SIGINT/SIGTERM\n"
         "  set-param NAME VALUE      NAME: temp-setpoint, temp-deviation, humidity-setpoint,\n"
         "                            humidity-deviation\n"
         "  set-clock [Y M D h m s]   set the module clock; default: now at UTC+8\n"
         "  power on|off              switch the unit on or off\n"
         "  scan [--from N] [--to N] [--timeout MS] [--progress]\n"
         "                            one 50 per address (default 1 to 254), then 4f and 51\n"
         "                            of each that answered; prints a table (--json: units)\n"
         "options:\n"
         "  --json                    end with a JSON report, per-command figures included\n"
         "  --fast                    end each wait at the first whole answer; drop what an\n"
         "                            earlier transaction left before sending\n"
         "  --gap MS                  pause MS (0 to 60000, default 0) between transactions\n"
         "  --record DIR              record frames.csv, values.csv and alarms.csv in a new\n"
         "                            folder in DIR named by the start time\n"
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

// Arguments are handled left to right, and the first one that settles the outcome ends the pass:
// --help wins over whatever follows it, but not over a bad option before it.
ParseStatus CliOptions::Parse(const std::vector<std::string>& args, CliOptions& out,
                              std::string& error) {
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only a double dash marks an option, so a negative value such as -5 reaches set-param as a
    // plain word.
    if (optionsEnded || a.rfind("--", 0) != 0 || IsCommandOption(a)) {
      words.push_back(a);  // --cycles and scan's options are read with their command
      continue;
    }
    if (a == "--") {
      // The "--" itself is dropped; after it even a word like --json goes to the command.
      optionsEnded = true;
      continue;
    }
    if (a == "--help") return ParseStatus::kHelp;
    if (a == "--version") return ParseStatus::kVersion;
    // `i` goes in by reference, so a value in the next argument is consumed with its option.
    if (!out.TakeGlobalOption(args, i, error)) return ParseStatus::kUsage;
  }
  return out.TakeCommand(words, error) ? ParseStatus::kOk : ParseStatus::kUsage;
}

bool CliOptions::TakeGlobalOption(const std::vector<std::string>& args, size_t& i,
                                  std::string& error) {
  std::string name = args[i];
  std::string value;
  bool hasValue = false;
  // Only the first "=" splits, so --record=a=b keeps "a=b" as the folder.
  if (const size_t eq = name.find('='); eq != std::string::npos) {
    value = name.substr(eq + 1);
    name = name.substr(0, eq);
    hasValue = true;
  }
  if (name == "--json" || name == "--fast") {
    // The flag is still set in this case, but the false result makes Parse report a usage error.
    if (hasValue) error = name + " takes no value";
    (name == "--json" ? json : fast) = true;
    return !hasValue;
  }
  const bool known = name == "--port" || name == "--baud" || name == "--address" ||
                     name == "--gap" || name == "--record";
  // Tested before a value is looked for, so an unknown last option is reported as unknown and not
  // as lacking a value.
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
  return TakeOptionValue(name, value, error);
}

// `name` must be one of the five options TakeGlobalOption accepts: whatever is not matched by name
// is stored as the address. Port, baud and address are kept as typed, unchecked here; only the gap
// and the record folder can be refused.
bool CliOptions::TakeOptionValue(const std::string& name, const std::string& value,
                                 std::string& error) {
  if (name == "--gap") {
    if (ParseNumber(value, 0, kMaxGapMs, gapMs)) return true;
    error = "--gap needs milliseconds from 0 to " + std::to_string(kMaxGapMs);
    return false;
  }
  if (name == "--record") {
    if (!value.empty()) {
      recordDir = value;
      return true;
    }
    error = "--record needs a folder";
    return false;
  }
  (name == "--port" ? port : name == "--baud" ? baud : address) = value;
  return true;
}

// The argument count is part of each match, so "send" without a code or "power" with a wrong word
// falls through to the general error at the end. poll and scan check their own words, as they take
// options.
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
  if (verb == "scan") return TakeScan(words, error);
  if (verb == "set-param" && argc == 2 && IsParamName(words[1])) {
    command = CliCommand::kSetParam;
    paramName = words[1];
    // Kept as text; it is turned into a number only when the command runs, and then cut to its low
    // 16 bits.
    paramValue = words[2];
    return true;
  }
  if (verb == "set-clock" && (argc == 0 || argc == 6)) {
    command = CliCommand::kSetClock;
    // With no arguments this leaves the list empty, which SetClock takes as a request for the
    // current time.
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
  // Without --cycles the member keeps its default, the endless poll of the usage text.
  if (words.size() == 1) return true;
  std::string text;
  if (words.size() == 3 && words[1] == "--cycles") {
    text = words[2];
  } else if (words.size() == 2 && words[1].rfind("--cycles=", 0) == 0) {
    // 9 is the length of "--cycles=". An empty rest is refused by ParseCount.
    text = words[1].substr(9);
  } else {
    error = "poll takes only --cycles N";
    return false;
  }
  if (ParseCount(text, cycles)) return true;
  error = "--cycles needs a whole number from 1 to " + std::to_string(INT_MAX);
  return false;
}

// Reads the options in any order; a repeated one replaces the earlier value. Each name is cut at
// "=" first, so both spellings share the checks below.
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
    // "--progress=x" does not match here and ends in the error below, since the flag takes no
    // value.
    if (name == "--progress" && eq == std::string::npos) {
      scanProgress = true;
      continue;
    }
    if (name != "--from" && name != "--to" && name != "--timeout") {
      error = "scan takes only --from N, --to N, --timeout MS and --progress";
      return false;
    }
    // The index moves only when the value was not joined by "=". If the option is the last word,
    // `value` stays empty, and the number check refuses it with the message for that option.
    if (eq == std::string::npos && ++i < words.size()) value = words[i];
    const bool ok = name == "--timeout" ? ParseCount(value, scanTimeoutMs)
                                        : ParseNumber(value, 0, kMaxAddress,
                                                      name == "--from" ? scanFrom : scanTo);
    if (!ok) {
      error = name == "--timeout" ? "--timeout needs milliseconds of at least 1"
                                  : name + " needs an address from 0 to 255";
      return false;
    }
  }
  // Compared after the loop, so the order of --from and --to does not matter. Equal ends scan one
  // address. Defaults count too: --from 255 alone is above the default end of 254 and is refused.
  if (scanFrom <= scanTo) return true;
  error = "scan: --from is above --to";
  return false;
}

}  // namespace zelvan::cli
