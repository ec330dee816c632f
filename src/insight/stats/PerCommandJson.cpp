/*
 * Builds one JSON object by joining strings: each command's figures in the snapshot's order, then
 * the total in the same layout. Both go through one formatter, which nests the failures by kind
 * and the answer times as objects of their own. Names go in unescaped, so they must stay plain
 * text without quotes or backslashes.
 */
#include "insight/stats/PerCommandJson.h"

#include <cstdio>

namespace zelvan {

namespace {

std::string Hex(uint8_t value) {
  char text[8];
  // JSON has no hexadecimal numbers, so the quotes are part of the text. 0x42 gives six characters
  // and the terminator, seven of the eight bytes.
  std::snprintf(text, sizeof text, "\"0x%02X\"", value);
  return text;
}

std::string Field(const char* name, uint64_t value) {
  return std::string("\"") + name + "\": " + std::to_string(value);
}

std::string Failed(const CommandFigures& f) {
  std::string codes = "{";
  for (const auto& [code, count] : f.returnCodes) {
    // The opening brace counts as one character, so anything longer already holds an entry. No
    // codes at all gives "{}".
    if (codes.size() > 1) codes += ", ";
    codes += Hex(code) + ": " + std::to_string(count);
  }
  codes += "}";
  return "{" + Field("noAnswer", f.noAnswer) + ", " + Field("incomplete", f.incomplete) + ", " +
         Field("lateOrForeign", f.lateOrForeign) + ", " + Field("lineNeverQuiet", f.lineNeverQuiet) + ", " +
         Field("checksum", f.checksum) + ", " +
         Field("malformed", f.malformed) + ", " + Field("mismatch", f.mismatch) +
         ", \"returnCode\": " + codes + "}";
}

std::string AnswerMs(const AnswerTimeFigures& t) {
  if (t.count == 0) return "null";
  char mean[32];
  std::snprintf(mean, sizeof mean, "%.1f", t.meanMs);
  return "{" + Field("count", t.count) + ", \"min\": " + std::to_string(t.minMs) +
         ", \"mean\": " + mean + ", \"p95\": " + std::to_string(t.p95Ms) +
         ", \"max\": " + std::to_string(t.maxMs) + "}";
}

std::string Figures(const CommandFigures& f, bool withCommand) {
  std::string out = "{";
  // The comma goes in with the command, so the total starts directly with its transactions.
  if (withCommand) out += "\"command\": " + Hex(f.command) + ", ";
  return out + Field("transactions", f.transactions) + ", " + Field("attempts", f.attempts) +
         ", " + Field("answered", f.answered) + ", \"failed\": " + Failed(f) + ", " +
         Field("lateAnswers", f.lateAnswers) + ", " + Field("drops", f.drops) +
         ", \"answerMs\": " + AnswerMs(f.answerTime) + "}";
}

}  // namespace

std::string PerCommandJson(const CommandStatsSnapshot& snapshot) {
  std::string out = "{\"commands\": [";
  for (size_t i = 0; i < snapshot.commands.size(); ++i) {
    if (i > 0) out += ", ";
    out += Figures(snapshot.commands[i], true);
  }
  return out + "], \"total\": " + Figures(snapshot.total, false) + "}";
}

}  // namespace zelvan
