/*
 * Turns a snapshot into one page of metric text. Render passes a single Page through five writers
 * in turn: each opens a family with Family, adds its samples, and Take hands the finished text
 * over at the end. Page remembers only the family opened last, so a sample always lands in that
 * one and a family's samples have to be written together. Writers pass label values raw, as Page
 * escapes them, but sample values arrive already formatted by Count, Number or std::to_string.
 */
#include "insight/metrics/MetricsText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "protocol/AlarmLamps.h"
#include "util/HexText.h"

namespace zelvan {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of `s` (no
// overlong forms, surrogates or code points beyond U+10FFFF); 0 if none.
size_t Utf8Length(std::string_view s) {
  // Reads s[0] unchecked, so `s` must not be empty; LabelValue calls this only while bytes remain.
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  size_t n = 0;
  // Only the second byte's range ever narrows: after E0 it starts at A0 and after F0 at 90, which
  // shuts out overlong forms; after ED it ends at 9F, which shuts out surrogates; after F4 it ends
  // at 8F, the limit of U+10FFFF.
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  // C0 and C1 could only begin overlong forms, so the two-byte leads start at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
  else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  // Has to come before the loop: a sequence cut off at the end of the text, such as E2 82, would
  // otherwise be read past its end.
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
  }
  return n;
}

using Labels = std::vector<std::pair<const char*, std::string>>;

// The page as it is written: a family's HELP and TYPE come with its first
// sample, so a family without samples leaves no trace.
class Page {
 public:
  void Family(const std::string& name, const char* type, const char* help) {
    name_ = name;
    type_ = type;
    help_ = help;
    // Nothing is written yet; the first Sample call writes the heading from the stored fields.
    started_ = false;
  }
  void Sample(const std::string& suffix, const Labels& labels, const std::string& value) {
    if (!started_) {
      text_ += "# HELP " + name_ + " " + help_ + "\n# TYPE " + name_ + " " + type_ + "\n";
      started_ = true;
    }
    text_ += name_ + suffix;
    if (!labels.empty()) {
      text_ += '{';
      for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) text_ += ',';
        text_ += labels[i].first;
        text_ += "=\"" + MetricsText::LabelValue(labels[i].second) + '"';
      }
      text_ += '}';
    }
    text_ += ' ' + value + '\n';
  }
  void Sample(const Labels& labels, const std::string& value) { Sample("", labels, value); }
  // Moves the text out, so it is the last call made on a page.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  std::string name_;
  std::string type_;
  std::string help_;
  bool started_ = false;
};

std::string Count(uint64_t n) { return std::to_string(n); }

Labels UnitLabels(const MetricsSnapshot& s, uint8_t address) {
  return {{"line", s.line}, {"address", std::to_string(address)}};
}

// Takes the labels by value and returns the extended copy, so a base set such as `line` can serve
// several samples without gathering their labels.
Labels With(Labels labels, const char* name, std::string value) {
  labels.emplace_back(name, std::move(value));
  return labels;
}

void LineFamilies(const MetricsSnapshot& s, Page& page) {
  const Labels line{{"line", s.line}};
  page.Family("zelvan_port_state", "gauge", "The port's state: 1 for the state it is in.");
  // Each state gets its own sample on every page, 0 included, so a series does not vanish when the
  // port changes state.
  for (const auto& [state, name] : {std::pair{MetricsPortState::kOpen, "open"},
                                    std::pair{MetricsPortState::kLost, "lost"},
                                    std::pair{MetricsPortState::kClosed, "closed"}})
    page.Sample(With(line, "state", name), s.port == state ? "1" : "0");
  page.Family("zelvan_port_losses_total", "counter", "Times the line went away by itself.");
  page.Sample(line, Count(s.portLosses));
  // Without broker data the broker families are left out altogether rather than shown as zeros.
  if (!s.broker) return;
  page.Family("zelvan_broker_connected", "gauge", "Connected to the MQTT broker (1) or not (0).");
  page.Sample(line, s.broker->connected ? "1" : "0");
  page.Family("zelvan_publisher_published_total", "counter", "Messages handed to the broker.");
  page.Sample(line, Count(s.broker->published));
  page.Family("zelvan_publisher_dropped_total", "counter",
              "Messages given up: a full queue, or unsent when the broker went away.");
  page.Sample(line, Count(s.broker->dropped));
  page.Family("zelvan_publisher_queued", "gauge", "Records waiting for the broker.");
  page.Sample(line, Count(s.broker->queued));
}

void ValueFamilies(const MetricsSnapshot& s, Page& page) {
  // Gauges are the outer loop and units the inner one, which keeps a family's samples together.
  // The index `i` is shared by kValueGauges, unit.known and unit.values, so all three must follow
  // the same order.
  for (size_t i = 0; i < kValueGauges.size(); ++i) {
    page.Family(std::string("zelvan_") + kValueGauges[i].name, "gauge", kValueGauges[i].help);
    for (const auto& [address, unit] : s.units)
      if (unit.known.test(i)) page.Sample(UnitLabels(s, address), MetricsText::Number(unit.values[i]));
  }
}

void UnitFamilies(const MetricsSnapshot& s, Page& page) {
  page.Family("zelvan_alarm", "gauge", "An alarm raised (1) or not (0), by entry and text.");
  for (const auto& [address, unit] : s.units) {
    if (!unit.alarms) continue;
    // The label counts from 1 while the arrays count from 0: index 0 is written as alarm="1" with
    // the text of kAlarmNames[0].
    for (size_t e = 0; e < unit.alarms->size(); ++e)
      page.Sample(With(With(UnitLabels(s, address), "alarm", std::to_string(e + 1)), "text",
                       kAlarmNames[e].english),
                  (*unit.alarms)[e] ? "1" : "0");
  }
  page.Family("zelvan_alarms_active", "gauge", "Alarms raised now.");
  for (const auto& [address, unit] : s.units) {
    // A unit whose alarms are not known gets no sample, which keeps it apart from a unit with 0
    // alarms raised.
    if (!unit.alarms) continue;
    int active = 0;
    for (bool on : *unit.alarms) active += on ? 1 : 0;
    page.Sample(UnitLabels(s, address), std::to_string(active));
  }
  page.Family("zelvan_unit_info", "gauge", "The unit's texts, as it sent them; always 1.");
  for (const auto& [address, unit] : s.units) {
    if (!unit.info) continue;
    page.Sample(With(With(With(UnitLabels(s, address), "collector", unit.info->collectorName),
                          "software", unit.info->softwareVersion),
                     "manufacturer", unit.info->manufacturerName),
                "1");
  }
  page.Family("zelvan_last_answer_timestamp_seconds", "gauge",
              "When the unit's last valid answer came, in seconds since the epoch.");
  for (const auto& [address, unit] : s.units)
    if (unit.lastAnswerUtcMs >= 0)
      page.Sample(UnitLabels(s, address), MetricsText::Number(unit.lastAnswerUtcMs / 1000.0));
}

// One counter family with a sample per unit and command.
template <typename Read>
void CommandCounter(const MetricsSnapshot& s, Page& page, const char* name, const char* help,
                    Read read) {
  // `read` picks the one counter to show from a command's counts; the labels and the loops are the
  // same for each family written this way.
  page.Family(name, "counter", help);
  for (const auto& [address, unit] : s.units)
    for (const auto& [command, counts] : unit.commands)
      page.Sample(With(UnitLabels(s, address), "command", HexByteText(command)), Count(read(counts)));
}

void CommandFamilies(const MetricsSnapshot& s, Page& page) {
  CommandCounter(s, page, "zelvan_requests_total", "Requests written, repeats included.",
                 [](const CommandCounts& c) { return c.requests; });
  CommandCounter(s, page, "zelvan_answers_total", "Valid answers.",
                 [](const CommandCounts& c) { return c.answers; });
  // The causes start at r = 1, so result 0 gets no sample. Zero counts are written too, which
  // gives each command its full set of causes.
  page.Family("zelvan_failures_total", "counter", "Attempts without a valid answer, by cause.");
  for (const auto& [address, unit] : s.units)
    for (const auto& [command, counts] : unit.commands)
      for (size_t r = 1; r < kResultCount; ++r)
        page.Sample(With(With(UnitLabels(s, address), "command", HexByteText(command)), "cause",
                         ResultName(static_cast<ParseResult>(r))),
                    Count(counts.failures[r]));
  page.Family("zelvan_transactions_total", "counter", "Transactions, by how they ended.");
  // Matched by position to counts.transactions. If kTransactionEnds grew without a new name here,
  // the added entry would be a null pointer, which must not be turned into a label string.
  static constexpr const char* kEnds[kTransactionEnds] = {"answered", "unanswered", "stopped", "lost"};
  for (const auto& [address, unit] : s.units)
    for (const auto& [command, counts] : unit.commands)
      for (size_t e = 0; e < kTransactionEnds; ++e)
        page.Sample(With(With(UnitLabels(s, address), "command", HexByteText(command)), "end", kEnds[e]),
                    Count(counts.transactions[e]));
  CommandCounter(s, page, "zelvan_line_clears_total",
                 "Fast mode: times bytes were dropped from the line before a request.",
                 [](const CommandCounts& c) { return c.drops; });
}

void AnswerTimes(const MetricsSnapshot& s, Page& page) {
  page.Family("zelvan_answer_time_seconds", "histogram",
              "From the end of the request to the valid answer's last byte.");
  for (const auto& [address, unit] : s.units) {
    for (const auto& [command, counts] : unit.commands) {
      const Labels labels = With(UnitLabels(s, address), "command", HexByteText(command));
      // The format wants cumulative buckets, while timeBuckets holds separate counts: 3, 2, 0 is
      // written as 3, 5, 5. It restarts for each command of each unit.
      uint64_t below = 0;
      for (size_t b = 0; b < kAnswerBucketsMs.size(); ++b) {
        below += counts.timeBuckets[b];
        page.Sample("_bucket", With(labels, "le", MetricsText::Number(kAnswerBucketsMs[b] / 1000.0)), Count(below));
      }
      // The +Inf bucket and _count must agree, so both come from timedAnswers and not from the
      // running sum.
      page.Sample("_bucket", With(labels, "le", "+Inf"), Count(counts.timedAnswers));
      page.Sample("_sum", labels, MetricsText::Number(counts.timeSumMs / 1000.0));
      page.Sample("_count", labels, Count(counts.timedAnswers));
    }
  }
}

}  // namespace

// The order of these calls is the order of the families on the page.
std::string MetricsText::Render(const MetricsSnapshot& snapshot) {
  Page page;
  LineFamilies(snapshot, page);
  ValueFamilies(snapshot, page);
  UnitFamilies(snapshot, page);
  CommandFamilies(snapshot, page);
  AnswerTimes(snapshot, page);
  return page.Take();
}

std::string MetricsText::LabelValue(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  while (!raw.empty()) {
    const char c = raw[0];
    // The characters escaped below are single ASCII bytes, which never occur inside a longer
    // sequence, so testing the first byte is enough.
    const size_t n = Utf8Length(raw);
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (n == 0 || (n == 1 && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F))) out += kReplacement;
    else out.append(raw.substr(0, n));
    // A malformed sequence is skipped one byte at a time, so reading resumes at the next good
    // character: E2 82 41 becomes two U+FFFD and then "A".
    raw.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

std::string MetricsText::Number(double value) {
  // Handled first because std::to_chars would spell these "nan" and "inf".
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char text[32];
  // Picks the shorter of fixed and scientific notation: 21.5 gives "21.5", 100000 gives "1e+05".
  // The longest double takes 24 characters, so the buffer cannot run out and the error code needs
  // no check.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace zelvan
