/*
 * Turns the command line and a profile's entries into a filled CliOptions, and builds the usage
 * text from the same two tables. Parse takes the profile's general options first and the command
 * line's general options next, setting aside the words that belong to the command. TakeCommand
 * then finds the command by its verb, takes the profile's options for it, and after those its own
 * options and arguments. TakeOption is the shared way in for a single option, whether it came from
 * the command line, the profile or the words after the verb. A step that fails returns false with
 * the reason in `error`, and the fields taken before it keep their values.
 */
#include "CliOptions.h"

#include <algorithm>
#include <climits>

#include "protocol/ClockRange.h"
#include "protocol/CommandSet.h"
#include "util/AddressList.h"
#include "util/HelpText.h"
#include "util/HexText.h"
#include "util/NumberText.h"
#include "util/TerminalText.h"

namespace zelvan::cli {
namespace {

constexpr int kMaxAddress = 255;
// Linux's highest standard rate; the serial layer sets any rate below it.
constexpr int kMaxBaud = 4000000;
// --log-max: below a few lines a file would rotate at every line.
constexpr int64_t kMinLogBytes = 4096;
// 1024G, as the help and the refusal of --log-max spell it out; change the three together. The LL
// matters: shifting a plain int by 40 is undefined where int has 32 bits.
constexpr int64_t kMaxLogBytes = 1LL << 40;
constexpr size_t kHelpColumn = 28;
constexpr size_t kHelpWidth = 80;

// `text` with every "{range}" read as "from LOW to HIGH".
std::string WithRange(std::string text, int64_t low, int64_t high) {
  // Each pass searches from the start again. It ends because the inserted text, such as "from 0 to
  // 255", holds no "{range}" itself; 7 is the length of that marker.
  for (size_t at; (at = text.find("{range}")) != std::string::npos;)
    text.replace(at, 7, CliOptions::Range(low, high));
  return text;
}

// "<need>; "<typed>" is not a number" and the like: what the option takes,
// then what was typed and why it is refused.
std::string Refusal(const std::string& need, const std::string& text, NumberRead read,
                    const char* notANumber = "is not a whole number in decimal digits") {
  // A result other than the two named here falls to `notANumber`, so the caller's wording covers
  // text that could not be read as a number.
  const char* why = read == NumberRead::kOutOfRange ? "is outside that range"
                    : read == NumberRead::kTooPrecise ? "has more precision than that"
                                                      : notANumber;
  return need + "; " + TerminalText::Quoted(text) + " " + why;
}

// The row must have a `need`, since a null one cannot become a std::string. For --gap this gives
// "--gap needs milliseconds from 0 to 60000".
std::string Need(const CliOptionRow& row) {
  return std::string(row.name) + " needs " + WithRange(row.need, row.low, row.high);
}

// Decimal digits in the option's range; otherwise `error` says what it needs.
template <typename Int>
bool ReadNumber(const CliOptionRow& row, const std::string& text, Int& value,
                std::string& error) {
  // Read as 64 bits and narrowed only after the range check, so a row's low and high must fit Int.
  // On failure `value` keeps what it held, for instance the option's default.
  int64_t n = 0;
  const NumberRead read = NumberText::ReadWhole(text, row.low, row.high, n);
  if (read == NumberRead::kOk) {
    value = static_cast<Int>(n);
    return true;
  }
  error = Refusal(Need(row), text, read);
  return false;
}

// A text value that must not be empty: a file or a folder.
bool ReadText(const CliOptionRow& row, const std::string& text, std::string& value,
              std::string& error) {
  // An empty value can arrive as "--log=" or from a profile. It is refused because an empty
  // recordDir or logFile elsewhere means that the option was not given.
  if (text.empty()) {
    error = Need(row);
    return false;
  }
  value = text;
  return true;
}

// "auto" leaves `baud` as it was and sets only the two flags. A later --baud with a number clears
// baudAuto again, so the last one given decides.
bool TakeBaud(CliOptions& o, const CliOptionRow& row, const std::string& text,
              std::string& error) {
  o.baudAuto = text == "auto";
  if (o.baudAuto) return o.baudGiven = true;
  int rate = 0;
  if (!ReadNumber(row, text, rate, error)) return false;
  // Stored from the number and not as typed, so digits that read as the same rate end up as the
  // same text.
  o.baud = std::to_string(rate);
  o.baudGiven = true;
  return true;
}

// A comma chooses the list form. Both forms fill `address` and `addresses` together, so code
// reading either one sees the same first unit; keep them in step when changing one.
bool TakeAddress(CliOptions& o, const CliOptionRow& row, const std::string& text,
                 std::string& error) {
  if (text.find(',') != std::string::npos) {
    std::string why;
    if (ParseAddressList(text, o.addresses, why)) {
      o.address = std::to_string(o.addresses.front());  // the others' commands go to the first
      return true;
    }
    error = std::string(row.name) + " needs addresses " + CliOptions::Range(row.low, row.high) +
            ", comma-separated, each once; " + why;
    return false;
  }
  int unit = 0;
  if (!ReadNumber(row, text, unit, error)) return false;
  o.address = text;  // read as the address box reads it: "01" is 1
  // Replaces the list, so a single address given after a list leaves one unit. The cast loses
  // nothing because the row's range is 0 to 255.
  o.addresses = {static_cast<uint8_t>(unit)};
  return true;
}

using Row = CliOptionRow;
using Cmd = CliCommand;

// Globals first, then each command's own, in the order the usage lists them.
const CliOptionRow kTable[] = {
    {.name = "--port", .value = "NAME",
     .help = "the serial port: COMn, a name in /dev, or a path; a device server: tcp://HOST:PORT, "
             "socket://HOST:PORT (raw) or rfc2217://HOST:PORT (sets its line to --baud); test: "
             "again for each line, run in parallel",
     .take = [](CliOptions& o, const Row&, const std::string& v, std::string&) {
       o.port = v;
       // `port` keeps the last one given while `ports` collects them in order. "--port A --port B"
       // leaves port at B and ports at A, B, which is how monitor and test see two lines.
       o.ports.push_back(v);
       return true;
     }},
    {.name = "--baud", .value = "RATE", .low = 1, .high = kMaxBaud,
     .need = "a rate in bits per second {range}, in decimal digits such as 9600 or 115200",
     .help = "bits per second, decimal digits {range}; monitor: or auto", .take = TakeBaud},
    {.name = "--address", .value = "N", .low = 0, .high = kMaxAddress,
     .need = "a unit address {range} in decimal digits, such as 1 or 01",
     .help = "the unit's address, decimal digits {range}; poll and test take a list such as 1,2,3 "
             "(poll: each unit in turn every cycle, --json adds perUnit; test: one after the other)",
     .take = TakeAddress},
    {.name = "--json", .help = "end with a JSON report, per-command figures included",
     .take = [](CliOptions& o, const Row&, const std::string&, std::string&) {
       return o.json = true;
     }},
    {.name = "--fast",
     .help = "end each wait at the first whole answer and take only the answer to the request "
             "sent: drop what is on the line before sending; after an attempt with no whole "
             "answer, wait for the line to be quiet for the wait (plus --gap)",
     .take = [](CliOptions& o, const Row&, const std::string&, std::string&) {
       return o.fast = true;
     }},
    {.name = "--gap", .value = "MS", .low = 0, .high = 60000, .need = "milliseconds {range}",
     .help = "pause MS ({range}, default 0) between transactions",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       return ReadNumber(s, v, o.gapMs, e);
     }},
    {.name = "--record", .value = "DIR", .need = "a folder",
     .help = "record frames.csv, values.csv and alarms.csv in a new folder in DIR (which must "
             "exist) named by the start time",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       return ReadText(s, v, o.recordDir, e);
     }},
    {.name = "--quiet",
     .help = "no traffic log on stdout: a line on stderr for each event that matters (the port "
             "lost or back, a unit that stops or starts answering, the broker lost or back, a "
             "recording or log file error), then a summary on stdout",
     .take = [](CliOptions& o, const Row&, const std::string&, std::string&) {
       return o.quiet = true;
     }},
    {.name = "--log", .value = "FILE", .need = "a file",
     .help = "append the traffic log to FILE, written on a thread of its own; FILE rotates to "
             "FILE.1 .. FILE.3 at --log-max",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       return ReadText(s, v, o.logFile, e);
     }},
    {.name = "--log-max", .value = "SIZE", .low = kMinLogBytes, .high = kMaxLogBytes,
     .help = "the size FILE rotates at: 4K to 1024G, such as 512K or 10M (default 10M)",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       if (NumberText::ReadByteSize(v, s.low, s.high, o.logMaxBytes) == NumberRead::kOk)
         return true;
       // Worded by hand because the row's bounds are in bytes: Range would print "from 4096 to
       // 1099511627776" where the user types 4K or 1024G.
       e = "--log-max needs a size from 4K to 1024G, decimal digits with K, M or G such as 10M; " +
           TerminalText::Quoted(v) + " is not one";
       return false;
     }},
    {.name = "--profile", .value = "NAME", .need = "a name",
     .help = "take the options of the table [NAME] of the profile file (--config, or "
             "$XDG_CONFIG_HOME/zelvan/zelvan-cli.toml) over its top-level ones; the command line "
             "beats both",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       return ReadText(s, v, o.profileName, e);
     }},
    {.name = "--config", .value = "FILE", .need = "a file",
     .help = "the profile file to read, such as /etc/zelvan/NAME.toml for a service: its "
             "top-level options, and [NAME] with --profile",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       return ReadText(s, v, o.configFile, e);
     }},
    {.name = "--metrics", .value = "[ADDRESS:]PORT", .need = "[ADDRESS:]PORT",
     .help = "serve the line's figures at http://ADDRESS:PORT/metrics for Prometheus (any command "
             "but test); ADDRESS 127.0.0.1 unless given (numeric, or localhost); PORT 0 to 65535, "
             "0 for a free one (told on stderr)",
     .take = [](CliOptions& o, const Row&, const std::string& v, std::string& e) {
       std::string why;
       // The switch follows the last parse: a refused address leaves `metrics` false, and `why`
       // carries the parser's reason into the error.
       o.metrics = ListenAddress::Parse(v, o.metricsAt, why);
       if (!o.metrics) e = "--metrics needs [ADDRESS:]PORT; " + why;
       return o.metrics;
     }},
    {.name = "--cycles", .value = "N", .command = Cmd::kPoll, .low = 1, .high = INT_MAX,
     .need = "a whole number {range}", .help = "stop after N cycles ({range})",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       // The row's low of 1 keeps the default of -1, which means until a signal, out of reach of
       // typed values.
       return ReadNumber(s, v, o.poll.cycles, e);
     }},
    {.name = "--reconnect", .command = Cmd::kPoll,
     .help = "a lost port is opened again every second, the poll held meanwhile",
     .take = [](CliOptions& o, const Row&, const std::string&, std::string&) {
       return o.poll.reconnect = true;
     }},
    {.name = "--from", .value = "N", .command = Cmd::kScan, .low = 0, .high = kMaxAddress,
     .need = "an address {range}", .help = "the first address ({range}, default 1)",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       // Only the 0 to 255 range is checked here. Whether it lies at or below --to is checked in
       // TakeCommand, once both are known, as the two may come in either order.
       return ReadNumber(s, v, o.scan.from, e);
     }},
    {.name = "--to", .value = "N", .command = Cmd::kScan, .low = 0, .high = kMaxAddress,
     .need = "an address {range}", .help = "the last address ({range}, default 254)",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       return ReadNumber(s, v, o.scan.to, e);
     }},
    {.name = "--timeout", .value = "MS", .command = Cmd::kScan, .low = 1, .high = 60000,
     .need = "milliseconds {range}",
     .help = "wait at most MS ({range}) for each answer instead of the fixed wait",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       // 0 stands for the fixed wait in ScanArgs, so the row starts at 1 and a typed 0 is refused.
       return ReadNumber(s, v, o.scan.timeoutMs, e);
     }},
    {.name = "--progress", .command = Cmd::kScan, .help = "a line per address on stderr",
     .take = [](CliOptions& o, const Row&, const std::string&, std::string&) {
       return o.scan.progress = true;
     }},
    {.name = "--junit", .value = "FILE", .command = Cmd::kTest, .need = "a file",
     .help = "write a JUnit XML report to FILE",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       return ReadText(s, v, o.test.junitFile, e);
     }},
    {.name = "--seconds", .value = "N", .command = Cmd::kMonitor, .low = 1, .high = 31 * 24 * 3600,
     .need = "a whole number {range}", .help = "stop after N seconds ({range})",
     .take = [](CliOptions& o, const Row& s, const std::string& v, std::string& e) {
       // As with --timeout, the default of 0 has a meaning of its own (until a signal) and cannot
       // be typed. The upper bound is 31 days, 2678400 seconds, which fits the int.
       return ReadNumber(s, v, o.monitor.seconds, e);
     }},
};

// The commands, as the usage lists them; "{range}" as in the options.
struct CommandRow {
  // `verb` is compared exactly with the first word, while `args` is only shown in the usage; the
  // number of arguments is checked in TakeCommand's switch. A new command needs a row here and a
  // case there.
  const char* verb;
  CliCommand command;
  const char* args;
  // These bounds serve only to fill "{range}" in the help. Rows whose help has no such marker hold
  // 0, and the values typed are checked elsewhere.
  int64_t low;
  int64_t high;
  const char* help;
};

const CommandRow kCommands[] = {
    {"send", Cmd::kSend, "CODE", 0, 0, "one command by its hex code (42, 4d, 0x83)"},
    {"read-info", Cmd::kReadInfo, "", 0, 0, "read clock, protocol version, address and maker data"},
    {"poll", Cmd::kPoll, "", 0, 0, "poll 42 43 47 4d 82 83; without --cycles until a signal"},
    {"set-param", Cmd::kSetParam, "NAME VALUE", kSetpointMin, kSetpointMax,
     "NAME: temp-setpoint, temp-deviation (whole degrees C), humidity-setpoint, "
     "humidity-deviation (whole percent); VALUE {range}"},
    {"set-clock", Cmd::kSetClock, "[Y M D h m s]", kClockYearMin, kClockYearMax,
     "set the module clock (Y {range}, a date of the calendar); default: now at UTC+8"},
    {"power", Cmd::kPower, "on|off", 0, 0, "switch the unit on or off"},
    {"scan", Cmd::kScan, "", 0, 0,
     "one 50 per address, then 4f and 51 of each that answered; prints a table (--json: units)"},
    {"test", Cmd::kTest, "PLAN.toml", 0, 0,
     "run a test plan: a table line per step, a summary per unit; --json ends with the report "
     "as JSON, --record also writes it into the recording's folder. --port, --address, --baud "
     "and --fast replace the plan's. The first signal ends each unit after its step under way, "
     "its restores still run; a second ends at once. Exit status 0 every unit passed, 1 one "
     "failed, 2 a bad plan (file:line:column) or port, 3 a port lost, 128 + the signal when "
     "stopped"},
    {"list-ports", Cmd::kListPorts, "[PATH...]", 0, 0,
     "the serial devices (or the paths given) with their /dev/serial/by-id names, driver, USB "
     "vendor and product, and who holds each (lock file, open file); opens no port; --json: "
     "{\"ports\": [...]}"},
    {"monitor", Cmd::kMonitor, "", 0, 0,
     "listen to a line another master drives, never writing a byte: its requests and answers "
     "paired and logged as \"Heard\" lines, decoded, counted, recorded and published as the "
     "console's own; at the end a summary of that master's cycle, retries, silent addresses, "
     "bad checksums, late answers and writes (--json: \"monitor\"). --port twice: the two "
     "directions of an RS-232 tap. --baud auto: the first of 1200 to 57600 baud that brings "
     "whole frames with valid checksums. Until a signal"},
};

bool IsParamName(const std::string& name) {
  return name == "temp-setpoint" || name == "temp-deviation" || name == "humidity-setpoint" ||
         name == "humidity-deviation";
}

// "--cycles N and --reconnect": the options of `command`, for a refusal.
std::string OptionsOf(CliCommand command) {
  // Collected first because the joining below must know which name is last. The table's order is
  // the order in the message.
  std::vector<std::string> names;
  for (const CliOptionRow& row : kTable) {
    if (row.command != command) continue;
    names.push_back(std::string(row.name) + (row.value ? std::string(" ") + row.value : ""));
  }
  std::string text;
  // Commas between names and " and " before the last: scan gives "--from N, --to N, --timeout MS
  // and --progress", monitor just "--seconds N".
  for (size_t k = 0; k < names.size(); ++k)
    text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  return text;
}

// The left column of the usage: the indent sets a command's own options (two spaces) apart from
// the general ones (none).
std::string OptionHead(const CliOptionRow& row, const char* indent) {
  return indent + std::string(row.name) + (row.value ? std::string(" ") + row.value : "");
}

}  // namespace

std::string CliOptions::Range(int64_t low, int64_t high) {
  return "from " + std::to_string(low) + " to " + std::to_string(high);
}

// The span points into a constant table with static lifetime, so callers may keep it, or a pointer
// from Find, for the whole run.
std::span<const CliOptionRow> CliOptions::Table() { return kTable; }

const CliOptionRow* CliOptions::Find(std::string_view name) {
  for (const CliOptionRow& row : kTable)
    if (name == row.name) return &row;
  // An MQTT option also ends here, as its rows live in MqttOptions; callers that accept those must
  // ask MqttOptions::Find as well.
  return nullptr;
}

bool ParseCommandCode(const std::string& text, uint8_t& code) {
  uint8_t value = 0;
  if (!ReadHexByte(text, value)) return false;
  // Well-formed hex is not enough: the byte must also be in kCommandList, so an unlisted value is
  // refused before anything is sent. `code` is written only on success.
  if (std::find(kCommandList.begin(), kCommandList.end(), value) == kCommandList.end()) {
    return false;
  }
  code = value;
  return true;
}

std::string CliOptions::UsageText() {
  std::string text =
      "usage: zelvan-cli [OPTION...] COMMAND [ARGS] [COMMAND OPTION...]\n"
      "       zelvan-cli -h | --help | -v | --version\n"
      "commands:\n";
  for (const CommandRow& c : kCommands) {
    std::string head = c.verb;
    if (*c.args != '\0') head += std::string(" ") + c.args;
    text += HelpLines(head, WithRange(c.help, c.low, c.high), kHelpColumn, kHelpWidth);
    // Scans the whole table for each command, so a command's options are listed beneath it
    // wherever their rows stand.
    for (const CliOptionRow& row : kTable)
      if (row.command == c.command)
        text += HelpLines(OptionHead(row, "  "), WithRange(row.help, row.low, row.high),
                          kHelpColumn, kHelpWidth);
  }
  text += "options, for any command:\n";
  // The second pass takes the rows left out above: those with kNone, which no command in kCommands
  // has.
  for (const CliOptionRow& row : kTable)
    if (row.command == CliCommand::kNone)
      text += HelpLines(OptionHead(row, ""), WithRange(row.help, row.low, row.high),
                        kHelpColumn, kHelpWidth);
  return text + "publishing to an MQTT broker, for any command:\n" +
         MqttOptions::HelpText(kHelpColumn, kHelpWidth) +
         "defaults: --port COM1 --baud 9600 --address 01\n"
         "exit status: 0 every transaction answered, 1 one failed (scan: no unit answered),\n"
         "  2 port or usage error, 3 the port was lost (the unit hung up), 4 the output\n"
         "  could not be written (a closed pipe too), 5 the recording could not start or\n"
         "  stopped on a write error, 129 ended by SIGHUP, 130 by SIGINT, 143 by SIGTERM\n"
         "  (128 + the signal)\n"
         "SIGINT, SIGTERM and SIGHUP end any command at once: the attempt under way is\n"
         "abandoned, nothing more is sent, and the log and --json report are printed; the\n"
         "report's \"result\" is 0 when every transaction run was answered, else 1\n"
         "(one cut short counts as failed unless its answer had come)\n";
}

// `out` should be freshly made: options are added to what it holds, and some, such as `ports` and
// the profile entries, accumulate. The profile is applied before the arguments are walked, so a
// bad entry is reported even when --help follows.
ParseStatus CliOptions::Parse(const std::vector<std::string>& args, CliOptions& out,
                              std::string& error, const std::vector<ProfileEntry>& profile) {
  std::vector<std::string> given;  // the options the command line names
  for (const std::string& a : args) {
    // A name after "--" does not count as given here, so it does not displace a profile entry.
    if (a == "--") break;
    // Cut at "=", so "--gap=5" and "--gap 5" both count as --gap. Without "=", find returns npos
    // and substr keeps the whole word.
    if (a.rfind("--", 0) == 0) given.push_back(a.substr(0, a.find('=')));
  }
  // Entries are dropped here and not merely overwritten later, because --port appends: a profile's
  // port would otherwise stay in `ports` beside the one typed, and monitor would see two lines.
  for (const ProfileEntry& entry : profile)
    if (std::find(given.begin(), given.end(), entry.option) == given.end())
      out.profile_.push_back(entry);
  if (!out.TakeProfile(CliCommand::kNone, error)) return ParseStatus::kUsage;
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const CliOptionRow* row = Find(a.substr(0, a.find('=')));
    // Set aside for TakeCommand are plain words, anything after "--" and options tied to a
    // command. The value of a command's option, such as the 5 in "--cycles 5", lands in `words`
    // right behind its name, where TakeCommandOptions finds it.
    if (optionsEnded || a.rfind("--", 0) != 0 || (row && row->command != CliCommand::kNone)) {
      if (!optionsEnded && (a == "-h" || a == "-v")) return a == "-h" ? ParseStatus::kHelp : ParseStatus::kVersion;
      words.push_back(a);  // a command's options are read with their command
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    // Takes effect where it is met, so an option refused further left is reported as an error
    // instead of showing the usage.
    if (a == "--help") return ParseStatus::kHelp;
    if (a == "--version") return ParseStatus::kVersion;
    // TakeOption moves `i` onto a separate value and the loop's ++i then steps past it: with
    // "--gap 5 poll", i goes from 0 to 1 and the next turn reads "poll".
    if (!out.TakeOption(args, i, error)) return ParseStatus::kUsage;
  }
  // The MQTT check comes last, when both the profile's and the command line's options are in, so
  // it judges the final combination whatever order they came in.
  return out.TakeCommand(words, error) && out.mqtt.Check(error) ? ParseStatus::kOk
                                                                 : ParseStatus::kUsage;
}

// The option at args[i] and its value, inline ("--gap=5") or the next
// argument; `i` moves past what was taken.
bool CliOptions::TakeOption(const std::vector<std::string>& args, size_t& i, std::string& error) {
  std::string name = args[i];
  std::string value;
  // Only the first "=" splits, so a value may contain more of them: "--record=a=b" gives the
  // folder "a=b".
  const size_t eq = name.find('=');
  const bool inlineValue = eq != std::string::npos;
  if (inlineValue) {
    value = name.substr(eq + 1);
    name.erase(eq);
  }
  const CliOptionRow* row = Find(name);
  const MqttOptionRow* publishing = MqttOptions::Find(name);
  // The name may belong to either table; past this test at least one of the two pointers is set,
  // which the lines below rely on.
  if (row == nullptr && publishing == nullptr) {
    error = "unknown option " + name;
    return false;
  }
  const bool takesValue = row ? row->value != nullptr : publishing->value != nullptr;
  if (!takesValue && inlineValue) {
    error = name + " takes no value";
    return false;
  }
  if (takesValue && !inlineValue) {
    if (i + 1 >= args.size()) {
      // A `need` without "{range}" reads well as it stands ("--record needs a folder"). One with
      // the marker, or none at all, falls back to "a value", so --gap at the end gives "--gap
      // needs a value".
      const bool text = row && row->need && std::string_view(row->need).find("{range}") == std::string_view::npos;
      error = name + " needs " + (text ? row->need : "a value");
      return false;
    }
    // The next argument is the value whatever it looks like: "--gap --json" tries to read "--json"
    // as milliseconds and is refused, not taken as two options.
    value = args[++i];
  }
  if (publishing != nullptr) return mqtt.Take(name, value, error);
  return row->take(*this, *row, value, error);
}

// The checks on single options come before the verb is looked up, so the user gets the specific
// reason and not the general "bad command or arguments".
bool CliOptions::TakeCommand(const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error = "no command given";
    return false;
  }
  const std::string& verb = words[0];
  if (verb != "poll" && std::find(words.begin(), words.end(), "--reconnect") != words.end()) {
    error = "--reconnect is for poll only: other commands end with their port";
    return false;
  }
  // The general options are already in, from the command line and the profile alike, so "auto" in
  // a profile is caught here too.
  if (verb != "monitor" && baudAuto) {
    error = "--baud auto is for monitor only: a command that sends needs the unit's rate";
    return false;
  }
  if (verb == "monitor" && ports.size() > kMaxMonitorPorts) {
    error = "monitor takes one --port, or two (one for each direction of a tap)";
    return false;
  }
  if (verb != "test" && verb != "poll" && addresses.size() > 1) {
    error = "--address takes a list only with poll and test";
    return false;
  }
  const auto known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandRow& c) { return verb == c.verb; });
  if (known == std::end(kCommands)) {
    error = "bad command or arguments: " + verb;
    return false;
  }
  // The profile's options for this command can only be picked now that the command is known, and
  // they go in before the typed ones. A command's options in the profile for other commands are
  // left alone.
  command = known->command;
  if (!TakeProfile(command, error)) return false;
  if (command == Cmd::kTest && metrics) {
    error = "--metrics serves one line's figures: not for test, whose plan may run several";
    return false;
  }
  if (command == Cmd::kTest && (quiet || !logFile.empty())) {
    error = "--quiet and --log are not for test: it prints its own table of steps";
    return false;
  }
  std::vector<std::string> rest;
  if (!TakeCommandOptions(words, rest, error)) return false;
  const size_t argc = rest.size();
  // A case returns true when the arguments fit, returns false after setting its own error, or
  // breaks to get the general message below the switch.
  switch (command) {
    case Cmd::kSend:
      if (argc != 1) break;
      if (ParseCommandCode(rest[0], send.code)) return true;
      error = "not one of the twelve command codes: " + rest[0];
      return false;
    case Cmd::kReadInfo:
    case Cmd::kPoll:
    case Cmd::kMonitor:
    case Cmd::kScan:
      if (argc != 0) break;
      // Equal ends are accepted and scan one address. "--from 255" alone is refused, since --to
      // stays at its default of 254.
      if (command != Cmd::kScan || scan.from <= scan.to) return true;
      error = "scan needs --from at or below --to, not " + std::to_string(scan.from) + " above " +
              std::to_string(scan.to);
      return false;
    case Cmd::kSetParam:
      if (argc == 2 && IsParamName(rest[0])) return TakeSetParam(rest, error);
      break;
    case Cmd::kSetClock:
      if (argc == 0 || argc == 6) return TakeSetClock(rest, error);
      break;
    case Cmd::kPower:
      if (argc != 1 || (rest[0] != "on" && rest[0] != "off")) break;
      power.on = rest[0] == "on";
      return true;
    case Cmd::kTest: return TakeTestPlan(rest, error);
    case Cmd::kListPorts:
      listPorts.paths = rest;
      return true;
    // No row of kCommands has kNone; naming it keeps the switch covering each value of the enum.
    case Cmd::kNone: break;
  }
  // These three take options but no plain arguments, so naming their options helps more: "poll 5"
  // gives "poll takes only --cycles N and --reconnect".
  error = command == Cmd::kPoll || command == Cmd::kScan || command == Cmd::kMonitor
              ? verb + " takes only " + OptionsOf(command)
              : "bad command or arguments: " + verb;
  return false;
}

// The profile's options for `forCommand` (kNone: those for any command),
// each as the command line would give it.
bool CliOptions::TakeProfile(CliCommand forCommand, std::string& error) {
  for (const ProfileEntry& entry : profile_) {
    const CliOptionRow* row = Find(entry.option);
    // Parse calls this with kNone and TakeCommand with the chosen command. An MQTT option has no
    // row here and so counts as one for any command.
    if ((row ? row->command : CliCommand::kNone) != forCommand) continue;
    // Entries must name an option of one of the two tables, because the MQTT row is dereferenced
    // without a test.
    const bool takesValue =
        row ? row->value != nullptr : MqttOptions::Find(entry.option)->value != nullptr;
    // The value travels as a separate argument, as if typed after the name, so it meets the same
    // checks. A switch passes its name alone and the entry's value is not looked at here.
    std::vector<std::string> args = {entry.option};
    if (takesValue) args.push_back(entry.value);
    size_t at = 0;
    if (!TakeOption(args, at, error)) {
      // The prefix shows where in the profile the refused value stands, and the flag lets the
      // caller tell this from a mistake on the command line.
      error = entry.where + ": " + error;
      faultInProfile = true;
      return false;
    }
  }
  return true;
}

// The command's own options, wherever they stand after it; the other
// words are left in `rest`.
bool CliOptions::TakeCommandOptions(const std::vector<std::string>& words,
                                    std::vector<std::string>& rest, std::string& error) {
  // Starts at 1 because words[0] is the verb.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    const size_t eq = word.find('=');
    const CliOptionRow* row = word.rfind("--", 0) == 0 ? Find(word.substr(0, eq)) : nullptr;
    if (row == nullptr || row->command != command) {
      // Another command's option is refused by name for the three commands that take no arguments.
      // For the others it stays in `rest` as an ordinary word, for the command's own argument
      // checks to deal with.
      if (row != nullptr && (command == Cmd::kPoll || command == Cmd::kScan || command == Cmd::kMonitor)) {
        error = words[0] + " takes only " + OptionsOf(command);
        return false;
      }
      rest.push_back(word);
      continue;
    }
    // A copy of the words from this option on, so `at` counts from the option itself. In "poll
    // --cycles 5", i is 1, `at` comes back as 1 for the value, and i becomes 2 before the loop
    // moves on.
    std::vector<std::string> args(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
    size_t at = 0;
    if (!TakeOption(args, at, error)) return false;
    i += at;
  }
  return true;
}

bool CliOptions::TakeTestPlan(const std::vector<std::string>& words, std::string& error) {
  for (const std::string& word : words) {
    // A plan file already set means a second word was given. An empty word leaves the field empty
    // and so ends in the "needs a plan file" error.
    if (!test.planFile.empty()) {
      error = "test takes one plan file, not also " + TerminalText::Quoted(word);
      return false;
    }
    test.planFile = word;
  }
  if (!test.planFile.empty()) return true;
  error = "test needs a plan file";
  return false;
}

// The value as the unit's field holds it: whole units (sent in tenths in
// a signed 16-bit field, so beyond the range it would wrap).
bool CliOptions::TakeSetParam(const std::vector<std::string>& words, std::string& error) {
  setParam.name = words[0];
  // Only the wording of a refusal depends on the prefix; the limits are the same for the four
  // parameters.
  const std::string units = setParam.name.rfind("temp-", 0) == 0 ? "whole degrees Celsius"
                                                                 : "whole percent relative humidity";
  int64_t value = 0;
  const NumberRead read = NumberText::ReadWholeValue(words[1], kSetpointMin, kSetpointMax, value);
  if (read == NumberRead::kOk) {
    // The cast relies on kSetpointMin and kSetpointMax lying within int16_t, as the value has been
    // held to that range.
    setParam.value = static_cast<int16_t>(value);
    return true;
  }
  error = Refusal(setParam.name + " takes " + units + " " + Range(kSetpointMin, kSetpointMax),
                  words[1], read, "is not a number");
  return false;
}

bool CliOptions::TakeSetClock(const std::vector<std::string>& words, std::string& error) {
  // TakeCommand lets through 0 or 6 words, so anything but 6 here means none: `clock` stays at
  // zeros and `given` tells the caller to use the present time.
  setClock.given = words.size() == 6;
  if (!setClock.given) return true;
  std::array<int, 6>& clock = setClock.clock;
  // The order matters: the year and month are stored before the day is read, so the day's limits
  // come from them. While the year itself is read, both are still 0.
  for (size_t k = 0; k < 6; ++k) {
    const ClockField f = ClockRange::Field(k, clock[0], clock[1]);
    // Must be a named string that outlives ReadNumber, since the row below keeps only a pointer to
    // its characters.
    const std::string need = ClockRange::Need(k, clock[0], clock[1]);
    // A throwaway row that is in no table: it lends ReadNumber the field's bounds and makes a
    // refusal begin with "set-clock needs".
    const CliOptionRow row{.name = "set-clock", .low = f.low, .high = f.high, .need = need.c_str()};
    if (!ReadNumber(row, words[k], clock[k], error)) return false;
  }
  return true;
}

}  // namespace zelvan::cli
