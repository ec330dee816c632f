/*
 * Turns the command line into a SimOptions and builds the usage and help texts. Parse splits each
 * argument into a name and a value, finds the table row for the name and lets that row's function
 * store the value; once all arguments are read, CheckCombination refuses options that do not go
 * together. UsageLine and HelpText walk the same table, so a row added there is both parsed and
 * shown. -h and -v have no row and are handled by hand in each place. Refusals come back as a
 * status and a message; nothing here prints or exits.
 */
#include "tools/sim/SimOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "util/AddressList.h"
#include "util/HelpText.h"
#include "util/HexText.h"
#include "util/NumberText.h"

namespace zelvan::sim {

namespace {

// Whole decimal digits only: "12x", "-1", "" and overflow are refused.
bool ParseDecimal(const std::string& text, long long low, long long high, long long& out) {
  // The reader fills an int64_t, which need not be the same type as long long, hence the local.
  // `out` is written only on success, so a refused value leaves it as it was.
  int64_t value = 0;
  if (NumberText::ReadWhole(text, low, high, value) != NumberRead::kOk) return false;
  out = value;
  return true;
}

bool ParseRate(const std::string& text, double& out) {
  // strtod returns 0 for "" and leaves `end` on the terminator, so without this test an empty
  // value would pass as a rate of 0.
  if (text.empty()) return false;
  // strtod sets errno on a range error but does not clear it; a value left by an earlier call
  // would make a good number look bad.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "0.5x" is refused. "nan" needs isfinite, because it
  // compares neither below 0.0 nor above 1.0.
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 1.0) return false;
  out = v;
  return true;
}

// "[ADDRESS:]PORT", an IPv6 address in brackets; the port 0 to 65535.
bool ParseListen(const std::string& text, std::string& host, uint16_t& port) {
  std::string portText = text;
  // The last colon is the one before the port, as an IPv6 address has colons of its own:
  // "[::1]:7000" gives host "::1" and port 7000. With no colon the whole text is the port and
  // `host` keeps the value it came with.
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
      // Without brackets "::1:7000" could be an address alone or an address and a port, so it is
      // refused rather than guessed at.
      return false;
    }
    if (host.empty()) return false;
  }
  long long n = 0;
  if (!ParseDecimal(portText, 0, 65535, n)) return false;
  port = static_cast<uint16_t>(n);
  return true;
}

using Take = bool (*)(SimOptions&, const std::string& value, std::string& message);

// One option: its name, value and help as --help shows them, and how its
// value is taken (false: refused; `message` says why when it knows better
// than "bad value").
struct SimOptionRow {
  const char* name;   // "--delay"
  const char* value;  // "MS"; nullptr for a switch
  const char* help;
  // A plain function pointer, so a row's lambda cannot capture anything and works only on its
  // arguments. The switch rows return the assignment itself, which sets the flag and yields true
  // for "accepted".
  Take take;
};

// A whole number from `low` to `high` into `field`.
template <typename Int>
bool Whole(const std::string& text, long long low, long long high, Int& field) {
  long long n = 0;
  if (!ParseDecimal(text, low, high, n)) return false;
  // The limits passed in must fit Int, or this cast would cut the number short.
  field = static_cast<Int>(n);
  return true;
}

// The order here is the order in the usage line and in --help. The help of --tap-rx ends in "and"
// and runs on in --tap-tx, so those two rows must stay together.
const SimOptionRow kTable[] = {
    {"--address", "LIST",
     "one unit for each address in LIST (decimal 0-255, comma-separated, each once, e.g. 1,2,7; "
     "default 1). Each unit has its own set-points, clock, power and alarms and answers only "
     "frames for its address; a frame for no unit in LIST gets no answer. Faults and SIGUSR1 "
     "apply to every unit",
     [](SimOptions& o, const std::string& v, std::string& m) {
       std::string why;
       if (ParseAddressList(v, o.addresses, why)) return true;
       // Parse puts in its general "bad value" text only when the message is empty, so this more
       // exact one is kept.
       m = "bad value for --address: '" + v + "' (" + why + ")";
       return false;
     }},
    {"--link", "PATH",
     "also make the symbolic link PATH to the port (an older link there is replaced; removed on "
     "exit)",
     [](SimOptions& o, const std::string& v, std::string&) {
       o.linkPath = v;
       // "--link=" gets here with an empty path. As that is refused, CheckCombination can read a
       // non-empty linkPath as a sign that the option was given.
       return !v.empty();
     }},
    {"--listen", "[ADDRESS:]PORT",
     "a TCP port in place of the pseudo-terminal, as a serial device server in raw mode has "
     "(ADDRESS a literal IPv4 or [IPv6] address, default 127.0.0.1; PORT 0 for any free one). "
     "Prints tcp://ADDRESS:PORT, the name a console opens. One console at a time: one that "
     "connects takes the line over from the one before, which is hung up on",
     [](SimOptions& o, const std::string& v, std::string&) {
       // A flag apart from the port, since 0 is a port the user may ask for and so cannot mean
       // "not given".
       o.listen = true;
       return ParseListen(v, o.listenHost, o.listenPort);
     }},
    {"--seed", "N", "seed of the fault draws (default 1): same seed, same requests, same faults",
     [](SimOptions& o, const std::string& v, std::string&) { return Whole(v, 0, UINT32_MAX, o.seed); }},
    {"--drop", "P", "drop an answer with probability P (0 to 1)",
     [](SimOptions& o, const std::string& v, std::string&) { return ParseRate(v, o.dropRate); }},
    {"--corrupt", "P", "change one INFO or CHKSUM character, so the checksum fails",
     [](SimOptions& o, const std::string& v, std::string&) { return ParseRate(v, o.corruptRate); }},
    {"--delay", "MS",
     "write every answer MS ms late (0-60000); later requests are still served, in order",
     [](SimOptions& o, const std::string& v, std::string&) { return Whole(v, 0, 60000, o.delayMs); }},
    {"--noise", "P", "write 1 to 8 random bytes (never 0x7E) before an answer",
     [](SimOptions& o, const std::string& v, std::string&) { return ParseRate(v, o.noiseRate); }},
    {"--split", "P", "write an answer in two parts, 1 to 10 ms apart",
     [](SimOptions& o, const std::string& v, std::string&) { return ParseRate(v, o.splitRate); }},
    {"--silent", "CODES", "ignore these command codes: no answer, no effect (hex, e.g. 50,4f)",
     [](SimOptions& o, const std::string& v, std::string&) {
       std::vector<uint8_t> bytes;
       if (!ReadHexBytes(v, bytes)) return false;
       // Adds to the set, so "--silent 50 --silent 4f" silences both codes. A second --alarms
       // replaces the first.
       o.silentCodes.insert(bytes.begin(), bytes.end());
       return true;
     }},
    {"--alarms", "B3,B4,B5", "alarm bytes 3, 4, 5 of the 0x82 answer (hex; default 00,00,00)",
     [](SimOptions& o, const std::string& v, std::string&) {
       std::vector<uint8_t> bytes;
       // All three bytes must be given, zeros too: "01,00,02" raises entries 1 and 18.
       if (!ReadHexBytes(v, bytes) || bytes.size() != 3) return false;
       o.alarms = {bytes[0], bytes[1], bytes[2]};
       return true;
     }},
    {"--answer-as", "N",
     "answer with ADR N (decimal 0-255) in place of the unit's own, as a unit that answers for "
     "another address does",
     [](SimOptions& o, const std::string& v, std::string&) { return Whole(v, 0, 255, o.answerAs); }},
    {"--hangup-after", "N",
     "after N answers, close the port and exit 0; with --listen, close the connection and wait "
     "for the next console",
     [](SimOptions& o, const std::string& v, std::string&) {
       return Whole(v, 1, 1000000000, o.hangupAfter);
     }},
    {"--steady", nullptr,
     "no drift: the analog values keep their start values and the module clock stands still, so "
     "they can be asserted",
     [](SimOptions& o, const std::string&, std::string&) { return o.steady = true; }},
    {"--drift", nullptr,
     "values move as in a room the unit is pulling down: indoor temperature and humidity approach "
     "their set-points (lags of 180 s and 240 s; switched off, back towards the start values), "
     "the outdoor temperature wanders around -3.5 C, all with a little noise drawn from --seed. "
     "Excludes --steady",
     [](SimOptions& o, const std::string&, std::string&) { return o.drift = true; }},
    {"--pace", nullptr,
     "write answers at the rate the client set on the port (10 bits a character; 9600 baud when "
     "it set none or B0), after a turnaround; one answer at a time, as on a real line",
     [](SimOptions& o, const std::string&, std::string&) { return o.pace = true; }},
    {"--turnaround", "MS",
     "the unit's time from request to answer; needs --pace (0-60000; default 3); --delay adds to "
     "it",
     [](SimOptions& o, const std::string& v, std::string&) {
       // "--turnaround 3" only repeats the default, so the value alone could not show
       // CheckCombination that the option was used without --pace.
       o.turnaroundGiven = true;
       return Whole(v, 0, 60000, o.turnaroundMs);
     }},
    {"--jabber", nullptr,
     "write random bytes (never 0x7E) without pause, as fast as the line takes them, between the "
     "answers: a line that never goes quiet (with --drop 1, one that never answers)",
     [](SimOptions& o, const std::string&, std::string&) { return o.jabber = true; }},
    {"--trace", nullptr,
     "one line per request and answer on stderr, and one for the rate the client set on the line "
     "each time it changes",
     [](SimOptions& o, const std::string&, std::string&) { return o.trace = true; }},
    {"--tap", "PATH",
     "a second pseudo-terminal, linked at PATH, on which every byte the unit receives and sends "
     "is copied in order, as a listener on the bus hears them (for zelvan-cli monitor). Nothing "
     "may come back: bytes written to a tap are counted and traced",
     [](SimOptions& o, const std::string& v, std::string&) {
       o.tapPath = v;
       return !v.empty();
     }},
    {"--tap-rx", "PATH", "the same for the bytes the unit receives only, and",
     [](SimOptions& o, const std::string& v, std::string&) {
       // Each tap option has its own field and CheckCombination sets no limit on them, so all
       // three can be given together.
       o.tapRxPath = v;
       return !v.empty();
     }},
    {"--tap-tx", "PATH", "for the bytes it sends only (an RS-232 Y cable's two sides)",
     [](SimOptions& o, const std::string& v, std::string&) {
       o.tapTxPath = v;
       return !v.empty();
     }},
};

const SimOptionRow* Find(const std::string& name) {
  // Names must match in full: "--tap" does not find "--tap-rx", and a shortened "--addr" is
  // unknown.
  for (const SimOptionRow& row : kTable)
    if (name == row.name) return &row;
  return nullptr;
}

constexpr size_t kHelpColumn = 21;
constexpr size_t kHelpWidth = 80;

}  // namespace

OptionsStatus SimOptions::Parse(int argc, const char* const* argv, SimOptions& out,
                                std::string& message) {
  // Starts from the defaults, so nothing from an earlier use of `out` remains. After a usage error
  // it may be partly filled.
  out = SimOptions{};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Arguments are read from left to right and the first of these ends the run: "--help --bogus"
    // shows the help, while "--bogus --help" is a usage error.
    if (arg == "-h" || arg == "--help") return OptionsStatus::kHelp;
    if (arg == "-v" || arg == "--version") return OptionsStatus::kVersion;
    // There are no positional arguments, so "foo", "-x" and a bare "--" all end here.
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
      message = "unexpected argument '" + arg + "'";
      return OptionsStatus::kUsageError;
    }
    // Only the first "=" splits, so "--link=a=b" gives the path "a=b".
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    // Kept apart from the value because "--link=" does have one, the empty text. Testing
    // value.empty() instead would swallow the next argument.
    const bool inlineValue = eq != std::string::npos;
    std::string value = inlineValue ? arg.substr(eq + 1) : "";
    const SimOptionRow* row = Find(name);
    if (row == nullptr) {
      // "--help=x" comes this far because the test above wants the exact word and the table has no
      // such row.
      message = (name == "--help" || name == "--version" ? name + " takes no value"
                                                         : "unknown option " + name);
      return OptionsStatus::kUsageError;
    }
    if (row->value == nullptr && inlineValue) {
      message = name + " takes no value";
      return OptionsStatus::kUsageError;
    }
    if (row->value != nullptr && !inlineValue) {
      if (i + 1 >= argc) {
        message = name + " needs a value";
        return OptionsStatus::kUsageError;
      }
      // The next argument is the value whatever it looks like: "--link --trace" asks for a link
      // named "--trace" and leaves tracing off.
      value = argv[++i];
    }
    if (!row->take(out, value, message)) {
      // Relies on `message` being empty when Parse is called, as nothing here clears it.
      if (message.empty()) message = "bad value for " + name + ": '" + value + "'";
      return OptionsStatus::kUsageError;
    }
  }
  // Checked only after the last argument, so --turnaround may stand before or after the --pace it
  // needs.
  return out.CheckCombination(message);
}

OptionsStatus SimOptions::CheckCombination(std::string& message) const {
  // Both would be silently ignored otherwise: say so instead.
  if (steady && drift) {
    message = "--steady and --drift exclude each other";
    return OptionsStatus::kUsageError;
  }
  if (listen && !linkPath.empty()) {
    message = "--link and --listen exclude each other";
    return OptionsStatus::kUsageError;
  }
  if (turnaroundGiven && !pace) {
    message = "--turnaround needs --pace";
    return OptionsStatus::kUsageError;
  }
  return OptionsStatus::kRun;
}

std::string SimOptions::UsageLine() {
  std::string line = "Usage: zelvan-sim";
  std::string text;
  for (const SimOptionRow& row : kTable) {
    // Name and value form one item, so a line break cannot come between them.
    const std::string item = std::string(" [") + row.name + (row.value ? std::string(" ") + row.value : "") + "]";
    // A line may be exactly 80 characters long. The 17 spaces are the length of "Usage:
    // zelvan-sim", so wrapped items line up under the first one.
    if (line.size() + item.size() > kHelpWidth) {
      text += line + "\n";
      line = std::string(17, ' ');
    }
    line += item;
  }
  return text + line + "\n       zelvan-sim -h | --help | -v | --version\n";
}

// The option list follows the table, but the start values further down are typed by hand and
// repeat SimDevice's defaults: 00FD is 253, 00F0 is 240, 01F4 is 500. A default changed there must
// be changed here too.
std::string SimOptions::HelpText() {
  std::string text = UsageLine() +
                     "\n"
                     "A simulated air-conditioning unit on a pseudo-terminal. Prints the port's path\n"
                     "on the first line of stdout, then answers the console's requests until SIGINT or\n"
                     "SIGTERM (exit 0). SIGUSR1 raises the next of the 24 alarms, one at a time.\n"
                     "\n";
  for (const SimOptionRow& row : kTable) {
    const std::string head = std::string(row.name) + (row.value ? std::string(" ") + row.value : "");
    text += HelpLines(head, row.help, kHelpColumn, kHelpWidth);
  }
  return text + HelpLines("-h, --help", "this text", kHelpColumn, kHelpWidth) +
         HelpLines("-v, --version", "the version of zelvan-sim", kHelpColumn, kHelpWidth) +
         "\n"
         "Start values (with --steady the 0x42 values never change, the clock only by 0x4E):\n"
         "  0x42  indoor 25.3 C, humidity 55.0 %, outdoor -3.5 C       INFO 00FD 0226 FFDD\n"
         "  0x43  on                                                   INFO 01\n"
         "  0x47  start-up temp 28.0, shut-down humidity 70.0, temp set-point 24.0,\n"
         "        deviation 1.0, humidity set-point 50.0, deviation 3.0, 2 custom\n"
         "        parameters                         INFO 0118 02BC 00F0 000A 01F4 001E 02\n"
         "  0x4D  the host's UTC time with the hour + 8 (mod 24), date as in UTC\n"
         "  0x51  \"ZV-SIM\", \"V1.0\", \"Zelvan Sim \" and GBK 泽尔文, NUL-padded to 10, 4, 20\n"
         "  0x82  power, fan, cooling, dehumidifying; alarms from --alarms   INFO 00 27 00 ..\n"
         "  0x83  running, main unit; lock-outs follow alarms 1, 2, 18      INFO 11 00\n"
         "0x49 (types 82-85) sets what 0x47 reads, 0x4E sets the clock 0x4D reads, 0x45\n"
         "switches on (10) or off (1F). Without --steady or --drift the indoor temperature\n"
         "and humidity swing around their set-points (periods 300 s and 420 s), the\n"
         "outdoor temperature around -3.5 C (900 s), and the clock runs; with --drift the\n"
         "clock runs too.\n"
         "Errors: a bad checksum, non-hex characters or another address get no answer;\n"
         "RTN 01 wrong VER, 03 wrong LENGTH, 04 unknown CID1 or CID2, 05 wrong INFO size\n"
         "of a write, 06 a value the unit refuses (on/off byte, parameter type, date).\n";
}

}  // namespace zelvan::sim
