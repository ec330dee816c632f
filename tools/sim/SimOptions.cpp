#include "tools/sim/SimOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "util/AddressList.h"
#include "util/NumberText.h"

namespace zelvan::sim {

namespace {

// Whole decimal digits only: "12x", "-1", "" and overflow are refused.
bool ParseDecimal(const std::string& text, long long low, long long high, long long& out) {
  int64_t value = 0;
  if (NumberText::ReadWhole(text, low, high, value) != NumberRead::kOk) return false;
  out = value;
  return true;
}

bool ParseRate(const std::string& text, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 1.0) return false;
  out = v;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One or two hex digits, either case, with or without 0x.
bool ParseHexByte(std::string text, uint8_t& out) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
  if (text.empty() || text.size() > 2) return false;
  int v = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + d;
  }
  out = static_cast<uint8_t>(v);
  return true;
}

bool ParseHexList(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    uint8_t b = 0;
    if (!ParseHexByte(text.substr(start, comma - start), b)) return false;
    out.push_back(b);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// "[ADDRESS:]PORT", an IPv6 address in brackets; the port 0 to 65535.
bool ParseListen(const std::string& text, std::string& host, uint16_t& port) {
  std::string portText = text;
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
      return false;
    }
    if (host.empty()) return false;
  }
  long long n = 0;
  if (!ParseDecimal(portText, 0, 65535, n)) return false;
  port = static_cast<uint16_t>(n);
  return true;
}

bool IsFlag(const std::string& name) {
  return name == "steady" || name == "drift" || name == "pace" || name == "trace" ||
         name == "help" || name == "version";
}

bool TakesValue(const std::string& name) {
  static constexpr const char* kNames[] = {"address", "link",   "seed",         "drop",
                                           "corrupt", "delay",  "noise",        "split",
                                           "silent",  "alarms", "hangup-after", "turnaround",
                                           "listen",  "answer-as", "tap",      "tap-rx",
                                           "tap-tx"};
  for (const char* n : kNames) {
    if (name == n) return true;
  }
  return false;
}

}  // namespace

OptionsStatus SimOptions::ParseOne(const std::string& name, const std::string& value,
                                   std::string& message) {
  long long n = 0;
  std::vector<uint8_t> bytes;
  bool ok = true;
  if (name == "address") {
    std::string why;
    if (!ParseAddressList(value, addresses, why)) {
      message = "bad value for --address: '" + value + "' (" + why + ")";
      return OptionsStatus::kUsageError;
    }
  } else if (name == "link") {
    ok = !value.empty();
    linkPath = value;
  } else if (name == "listen") {
    ok = ParseListen(value, listenHost, listenPort);
    listen = true;
  } else if (name == "tap" || name == "tap-rx" || name == "tap-tx") {
    ok = !value.empty();
    (name == "tap" ? tapPath : name == "tap-rx" ? tapRxPath : tapTxPath) = value;
  } else if (name == "seed") {
    ok = ParseDecimal(value, 0, UINT32_MAX, n);
    seed = static_cast<uint32_t>(n);
  } else if (name == "drop") {
    ok = ParseRate(value, dropRate);
  } else if (name == "corrupt") {
    ok = ParseRate(value, corruptRate);
  } else if (name == "noise") {
    ok = ParseRate(value, noiseRate);
  } else if (name == "split") {
    ok = ParseRate(value, splitRate);
  } else if (name == "delay") {
    ok = ParseDecimal(value, 0, 60000, n);
    delayMs = static_cast<int>(n);
  } else if (name == "turnaround") {
    ok = ParseDecimal(value, 0, 60000, n);
    turnaroundMs = static_cast<int>(n);
    turnaroundGiven = true;
  } else if (name == "hangup-after") {
    ok = ParseDecimal(value, 1, 1000000000, n);
    hangupAfter = static_cast<long>(n);
  } else if (name == "answer-as") {
    ok = ParseDecimal(value, 0, 255, n);
    answerAs = static_cast<int>(n);
  } else if (name == "silent") {
    ok = ParseHexList(value, bytes);
    silentCodes.insert(bytes.begin(), bytes.end());
  } else if (name == "alarms") {
    ok = ParseHexList(value, bytes) && bytes.size() == 3;
    if (ok) alarms = {bytes[0], bytes[1], bytes[2]};
  } else {
    message = "unknown option --" + name;
    return OptionsStatus::kUsageError;
  }
  if (!ok) {
    message = "bad value for --" + name + ": '" + value + "'";
    return OptionsStatus::kUsageError;
  }
  return OptionsStatus::kRun;
}

OptionsStatus SimOptions::Parse(int argc, const char* const* argv, SimOptions& out,
                                std::string& message) {
  out = SimOptions{};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
      message = "unexpected argument '" + arg + "'";
      return OptionsStatus::kUsageError;
    }
    std::string name = arg.substr(2);
    std::string value;
    const size_t eq = name.find('=');
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name.erase(eq);
    }
    if (IsFlag(name)) {
      if (inlineValue) {
        message = "--" + name + " takes no value";
        return OptionsStatus::kUsageError;
      }
      if (name == "help") return OptionsStatus::kHelp;
      if (name == "version") return OptionsStatus::kVersion;
      if (name == "steady") out.steady = true;
      if (name == "drift") out.drift = true;
      if (name == "pace") out.pace = true;
      if (name == "trace") out.trace = true;
      continue;
    }
    if (!TakesValue(name)) {
      message = "unknown option --" + name;
      return OptionsStatus::kUsageError;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        message = "--" + name + " needs a value";
        return OptionsStatus::kUsageError;
      }
      value = argv[++i];
    }
    if (out.ParseOne(name, value, message) != OptionsStatus::kRun) return OptionsStatus::kUsageError;
  }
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
  return "Usage: zelvan-sim [--address LIST] [--link PATH | --listen [ADDRESS:]PORT] [--seed N]\n"
         "                  [--drop P] [--corrupt P] [--delay MS] [--noise P] [--split P]\n"
         "                  [--silent CODES] [--alarms B3,B4,B5] [--answer-as N]\n"
         "                  [--hangup-after N]\n"
         "                  [--steady | --drift] [--pace [--turnaround MS]] [--trace]\n"
         "                  [--tap PATH] [--tap-rx PATH --tap-tx PATH]\n";
}

std::string SimOptions::HelpText() {
  return UsageLine() +
         "\n"
         "A simulated air-conditioning unit on a pseudo-terminal. Prints the port's path\n"
         "on the first line of stdout, then answers the console's requests until SIGINT or\n"
         "SIGTERM (exit 0). SIGUSR1 raises the next of the 24 alarms, one at a time.\n"

         "\n"
         "  --address LIST     one unit for each address in LIST (decimal 0-255, comma-\n"
         "                     separated, each once, e.g. 1,2,7; default 1). Each unit has\n"
         "                     its own set-points, clock, power and alarms and answers only\n"
         "                     frames for its address; a frame for no unit in LIST gets no\n"
         "                     answer. Faults and SIGUSR1 apply to every unit\n"
         "  --link PATH        also make the symbolic link PATH to the port (an older link\n"
         "                     there is replaced; removed on exit)\n"
         "  --listen [ADDRESS:]PORT\n"
         "                     a TCP port in place of the pseudo-terminal, as a serial\n"
         "                     device server in raw mode has (ADDRESS a literal IPv4 or\n"
         "                     [IPv6] address, default 127.0.0.1; PORT 0 for any free one).\n"
         "                     Prints tcp://ADDRESS:PORT, the name a console opens. One\n"
         "                     console at a time: one that connects takes the line over\n"
         "                     from the one before, which is hung up on\n"
         "  --seed N           seed of the fault draws (default 1): same seed, same requests,\n"
         "                     same faults\n"
         "  --drop P           drop an answer with probability P (0 to 1)\n"
         "  --corrupt P        change one INFO or CHKSUM character, so the checksum fails\n"
         "  --delay MS         write every answer MS ms late (0-60000); later requests are\n"
         "                     still served, in order\n"
         "  --noise P          write 1 to 8 random bytes (never 0x7E) before an answer\n"
         "  --split P          write an answer in two parts, 1 to 10 ms apart\n"
         "  --silent CODES     ignore these command codes: no answer, no effect (hex, e.g.\n"
         "                     50,4f)\n"
         "  --alarms B3,B4,B5  alarm bytes 3, 4, 5 of the 0x82 answer (hex; default 00,00,00)\n"
         "  --answer-as N      answer with ADR N (decimal 0-255) in place of the unit's own,\n"
         "                     as a unit that answers for another address does\n"
         "  --hangup-after N   after N answers, close the port and exit 0; with --listen,\n"
         "                     close the connection and wait for the next console\n"
         "  --steady           no drift: the analog values keep their start values and the\n"
         "                     module clock stands still, so they can be asserted\n"
         "  --drift            values move as in a room the unit is pulling down: indoor\n"
         "                     temperature and humidity approach their set-points (lags of\n"
         "                     180 s and 240 s; switched off, back towards the start values),\n"
         "                     the outdoor temperature wanders around -3.5 C, all with a\n"
         "                     little noise drawn from --seed. Excludes --steady\n"
         "  --pace             write answers at the rate the client set on the port (10 bits\n"
         "                     a character; 9600 baud when it set none or B0), after a\n"
         "                     turnaround; one answer at a time, as on a real line\n"
         "  --turnaround MS    the unit's time from request to answer; needs --pace\n"
         "                     (0-60000; default 3); --delay adds to it\n"
         "  --trace            one line per request and answer on stderr, and one for the\n"
         "                     rate the client set on the line each time it changes\n"
         "  --tap PATH         a second pseudo-terminal, linked at PATH, on which every byte\n"
         "                     the unit receives and sends is copied in order, as a listener\n"
         "                     on the bus hears them (for zelvan-cli monitor). Nothing may\n"
         "                     come back: bytes written to a tap are counted and traced\n"
         "  --tap-rx PATH      the same for the bytes the unit receives only, and\n"
         "  --tap-tx PATH      for the bytes it sends only (an RS-232 Y cable's two sides)\n"
         "  --help             this text\n"
         "  --version          the version of zelvan-sim\n"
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
