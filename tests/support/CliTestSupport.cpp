/*
 * Helpers that run the CLI against a simulator and pick its output apart: stamps masked, lines
 * chosen by prefix, the last line parsed as JSON. The JsonDoc getters return a marker value, not
 * an error, when a path is missing or of the wrong kind, so a comparison in a test simply fails.
 */
#include "support/CliTestSupport.h"

#include <regex>

namespace zelvan::e2e {

CliResult RunOn(const SimProcess& sim, std::vector<std::string> args) {
  args.insert(args.begin(), {"--port", sim.PortPath()});
  return RunCli(args, kCliTimeoutMs);
}

std::string Unstamped(const std::string& line) {
  // Anchored to the end of the line and limited to real times: "(23:59:59)" is masked,
  // "(24:00:00)" stays.
  static const std::regex kStamp(R"(\(([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\)$)");
  return std::regex_replace(line, kStamp, "(T)");
}

std::vector<std::string> Unstamped(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(Unstamped(l));
  return out;
}

std::vector<std::string> LinesStarting(const std::vector<std::string>& lines,
                                       const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    // Searching backwards from position 0 can match only at the start of the line.
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}

size_t TraceCount(const std::string& trace, const std::string& prefix) {
  size_t n = 0;
  for (size_t at = 0; at < trace.size();) {
    size_t end = trace.find('\n', at);
    // A last line without a newline is counted too; `at` then passes the end and the loop stops.
    if (end == std::string::npos) end = trace.size();
    if (trace.compare(at, prefix.size(), prefix) == 0) ++n;
    at = end + 1;
  }
  return n;
}

std::vector<std::string> LogLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.rfind("{", 0) != 0) out.push_back(l);
  }
  return out;
}

long long JsonDoc::Int(const std::string& path) const {
  const auto it = leaves.find(path);
  if (it == leaves.end() || it->second.isString) return -999999;
  const std::string& text = it->second.text;
  // Only whole numbers get through: "12.5" and "1e3" hold other characters and give -999999, while
  // "-40" is converted.
  if (text.find_first_not_of("-0123456789") != std::string::npos) return -999999;
  return std::stoll(text);
}

std::string JsonDoc::Raw(const std::string& path) const {
  const auto it = leaves.find(path);
  return it == leaves.end() || it->second.isString ? "<absent>" : it->second.text;
}

std::string JsonDoc::Text(const std::string& path) const {
  const auto it = leaves.find(path);
  if (it == leaves.end() || !it->second.isString) return "<absent>";
  return it->second.text;
}

JsonDoc LastJson(const std::vector<std::string>& lines) {
  JsonDoc doc;
  if (lines.empty()) {
    doc.error = "no output";
    return doc;
  }
  // Only the last line is parsed, so log lines before it do no harm, but one after it makes the
  // parse fail.
  doc.ok = CliJson::Parse(lines.back(), doc.leaves, doc.error);
  return doc;
}

}  // namespace zelvan::e2e
