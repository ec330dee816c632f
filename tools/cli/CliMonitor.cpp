/*
 * Runs a listening session and turns what was heard into a summary. Run opens the further ports,
 * starts the listening, sleeps in short steps until a stop or the time limit, then stops the
 * listening and prints the text form unless JSON was asked for. SummaryText and SummaryJson are
 * static and format the same snapshot from their arguments alone, so both can be called without a
 * running monitor and a new figure has to be added to each.
 */
#include "CliMonitor.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "JsonReport.h"
#include "OpenFailureMessage.h"
#include "util/HexText.h"

namespace zelvan::cli {

namespace {

// How often the run looks for its end: well within a second of a stop.
constexpr int kLookMs = 50;

// One decimal: 12.34 becomes "12.3". The JSON form puts this text in without quotes, as a number.
std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms);
  return text;
}

// Address in decimal, command as two hex digits: address 3 with command 0x4F gives "3:4F".
std::string Step(const std::pair<uint8_t, uint8_t>& step) {
  char text[16];
  std::snprintf(text, sizeof text, "%u:%02X", step.first, step.second);
  return text;
}

std::string AddressList(const std::vector<uint8_t>& addresses) {
  std::string text;
  for (const uint8_t a : addresses) text += (text.empty() ? "" : ", ") + std::to_string(a);
  return text.empty() ? "none" : text;
}

}  // namespace

int CliMonitor::Run(const CliOptions& options) {
  // Starts at 1 because the first port is not added here; a run with one port or an empty list
  // skips the loop. The extra ports take the core's baud rate, so all of them listen at the same
  // speed.
  for (size_t i = 1; i < options.ports.size(); ++i) {
    const OpenResult extra = core_.AddListenPort(options.ports[i], core_.BaudRate());
    if (!extra.Opened()) {
      std::fprintf(stderr, "%s\n", OpenFailureMessage(extra).c_str());
      return 1;
    }
  }
  if (!core_.StartListening()) return 1;
  std::string names;
  // Joined for the message only; with an empty list the single options.port is named instead.
  for (const std::string& name : options.ports) names += (names.empty() ? "" : " and ") + name;
  // The first line: whoever started the listener may start the master now.
  printer_.Line("monitor: listening on " + (names.empty() ? options.port : names) + " at " +
                std::to_string(core_.BaudRate()) + " baud, writing nothing");
  // A steady clock, so setting the system time neither shortens nor lengthens the run. With 0
  // seconds this end is already past, which is why the loop tests for 0 first and then runs until
  // a stop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.monitor.seconds);
  while (!stop_.Requested() && (options.monitor.seconds == 0 || std::chrono::steady_clock::now() < end)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
  }
  // Listening ends before the snapshot is taken for the summary, and the flush puts log lines
  // still held back ahead of it.
  core_.StopListening();
  printer_.Flush();
  // With JSON the text summary is left out here; SummaryJson gives the same figures as an object.
  if (!options.json) {
    printer_.Line(SummaryText(core_.Insights().Heard().Snapshot(), core_.BaudRate(), options.baudAuto,
                              core_.BytesHeard()));
  }
  return 0;
}

// Every line but the last ends with its own line end; the last is left open for the caller's Line
// to finish.
std::string CliMonitor::SummaryText(const ListenSummarySnapshot& s, int baud, bool searched, uint64_t bytes) {
  std::string t = "monitor: " + std::to_string(baud) + " baud" + (searched ? " (found by --baud auto)" : "") +
                  ", " + std::to_string(bytes) + " bytes heard, none written\n";
  t += "monitor: requests " + std::to_string(s.requests) + " (retries " + std::to_string(s.retries) +
       "), transactions " + std::to_string(s.transactions) + ": answered " + std::to_string(s.answered) +
       ", unanswered " + std::to_string(s.unanswered) + ", cut short at the end " + std::to_string(s.stopped) + "\n";
  t += "monitor: answers " + std::to_string(s.answers) + " (valid " + std::to_string(s.validAnswers) + "), late " +
       std::to_string(s.lateAnswers) + ", unsolicited " + std::to_string(s.unsolicited) + "; answer time min " +
       std::to_string(s.answerMinMs) + " mean " + Ms(s.answerMeanMs) + " max " + std::to_string(s.answerMaxMs) +
       " ms\n";
  t += "monitor: bad checksums: requests " + std::to_string(s.badChecksumRequests) + ", answers " +
       std::to_string(s.badChecksumAnswers) + "; unreadable frames " + std::to_string(s.unreadableFrames) +
       "; noise " + std::to_string(s.noiseBytes) + " bytes\n";
  // Each step brings its own leading space, so the label before it has none and the empty case
  // supplies " none" itself.
  std::string cycle;
  for (const auto& step : s.cycle) cycle += " " + Step(step);
  t += "monitor: cycle (address:command)" + (cycle.empty() ? std::string(" none") : cycle) +
       "; mean gap between requests " + Ms(s.meanGapMs) + " ms\n";
  for (const HeardCommandFigures& c : s.commands) {
    t += "monitor:   " + HexByteText(c.command) + " requests " + std::to_string(c.requests) + ", retries " +
         std::to_string(c.retries) + ", answered " + std::to_string(c.answered) + ", unanswered " +
         std::to_string(c.unanswered) + ", every " + Ms(c.periodMs) + " ms\n";
  }
  t += "monitor: addresses that never answered: " + AddressList(s.silentAddresses) + "\n";
  // The colon appears only when writes follow. Each write starts with a line end instead of
  // finishing with one, which keeps the text's end open whether there are writes or not.
  t += "monitor: writes " + std::to_string(s.writes.size()) + (s.writes.empty() ? "" : ":");
  for (const HeardWrite& w : s.writes) {
    // substr(2) drops the first two characters of the command's hex text, so the address and
    // command read as one pair, as in the cycle above.
    t += "\nmonitor:   " + std::to_string(w.address) + ":" + HexByteText(w.command).substr(2) + " " + w.values + " (" +
         (w.answered ? "answered" : "not answered") + ")";
  }
  return t;
}

std::string CliMonitor::SummaryJson(const ListenSummarySnapshot& s, int baud, bool searched, uint64_t bytes) {
  // std::to_string takes a uint8_t as an int, so an address of 65 is written as 65 and not as the
  // letter A.
  auto n = [](auto v) { return std::to_string(v); };
  // The lists are built first, each element putting ", " before itself unless it is the first, so
  // an empty list leaves "[]" in the object below.
  std::string cycle;
  for (const auto& step : s.cycle) {
    cycle += std::string(cycle.empty() ? "" : ", ") + "{\"address\": " + n(step.first) + ", \"command\": \"" +
             HexByteText(step.second) + "\"}";
  }
  std::string commands;
  for (const HeardCommandFigures& c : s.commands) {
    commands += std::string(commands.empty() ? "" : ", ") + "{\"command\": \"" + HexByteText(c.command) +
                "\", \"requests\": " + n(c.requests) + ", \"retries\": " + n(c.retries) + ", \"answered\": " +
                n(c.answered) + ", \"unanswered\": " + n(c.unanswered) + ", \"periodMs\": " + Ms(c.periodMs) + "}";
  }
  std::string silent;
  for (const uint8_t a : s.silentAddresses) silent += std::string(silent.empty() ? "" : ", ") + n(a);
  std::string writes;
  // The values text goes through JsonReport::Quote, which supplies the quotes as well; the command
  // is hex text and is quoted by hand.
  for (const HeardWrite& w : s.writes) {
    writes += std::string(writes.empty() ? "" : ", ") + "{\"utcMs\": " + n(w.utcMs) + ", \"address\": " +
              n(w.address) + ", \"command\": \"" + HexByteText(w.command) + "\", \"values\": " + JsonReport::Quote(w.values) +
              ", \"answered\": " + (w.answered ? "true" : "false") + "}";
  }
  return "{\"baud\": " + n(baud) + ", \"baudAuto\": " + (searched ? "true" : "false") + ", \"bytesHeard\": " +
         n(bytes) + ", \"requests\": " + n(s.requests) + ", \"retries\": " + n(s.retries) +
         ", \"transactions\": " + n(s.transactions) + ", \"answered\": " + n(s.answered) + ", \"unanswered\": " +
         n(s.unanswered) + ", \"stopped\": " + n(s.stopped) + ", \"answers\": " + n(s.answers) +
         ", \"validAnswers\": " + n(s.validAnswers) + ", \"lateAnswers\": " + n(s.lateAnswers) +
         ", \"unsolicited\": " + n(s.unsolicited) + ", \"badChecksumRequests\": " + n(s.badChecksumRequests) +
         ", \"badChecksumAnswers\": " + n(s.badChecksumAnswers) + ", \"unreadableFrames\": " +
         n(s.unreadableFrames) + ", \"noiseBytes\": " + n(s.noiseBytes) + ", \"answerMs\": {\"min\": " +
         n(s.answerMinMs) + ", \"mean\": " + Ms(s.answerMeanMs) + ", \"max\": " + n(s.answerMaxMs) +
         "}, \"meanGapMs\": " + Ms(s.meanGapMs) + ", \"cycle\": [" + cycle + "], \"commands\": [" + commands +
         "], \"silentAddresses\": [" + silent + "], \"writes\": [" + writes + "]}";
}

}  // namespace zelvan::cli
