// zelvan-cli --fast --record against a zelvan-sim whose answers come around
// the end of the wait, with noise and split answers: every answer taken is
// the one the unit sent to that very request, as the simulator's trace
// tells. The suite runs one cycle at a few delays; ZELVAN_OWN_ANSWER_CYCLES
// runs that many cycles at each delay (the minutes-long run, by hand).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/CliTestSupport.h"

namespace zelvan::e2e {
namespace {

namespace fs = std::filesystem;

struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::string At(size_t row, const std::string& column) const {
    for (size_t c = 0; c < header.size(); ++c) {
      if (header[c] == column && c < rows[row].size()) return rows[row][c];
    }
    return "<no " + column + ">";
  }
};

// The recording's columns used here are never quoted.
Table ReadTable(const std::string& path) {
  std::ifstream in(path);
  Table t;
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
    (first ? t.header : t.rows.emplace_back()) = cells;
  }
  return t;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    if (c == 'r') out.push_back('\r');
    else if (c == 'n') out.push_back('\n');
    else if (c == 'x' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Hex(const std::string& chars) {
  std::string out;
  char pair[3];
  for (unsigned char c : chars) {
    std::snprintf(pair, sizeof pair, "%02X", c);
    out += pair;
  }
  return out;
}

// What the unit did with each request, in the order they came: the
// request's characters and the answer it wrote (noise left out; empty when
// it sent none).
struct Exchange {
  std::string request;
  std::string answer;
};

std::vector<Exchange> ReadTrace(const std::string& trace) {
  std::vector<Exchange> out;
  std::stringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("rx ", 0) == 0) out.push_back({Unescape(line.substr(3)), ""});
    if (line.rfind("tx ", 0) != 0 || out.empty()) continue;
    // Noise never holds 0x7E, and the frame ends at its first 0x0D.
    const std::string sent = Unescape(line.substr(3));
    const size_t soi = sent.find('~');
    const size_t eoi = soi == std::string::npos ? soi : sent.find('\r', soi);
    if (eoi != std::string::npos) out.back().answer = sent.substr(soi, eoi - soi + 1);
  }
  return out;
}

std::string Tenths(const std::string& hex4) {
  const auto raw = static_cast<int16_t>(std::stoi(hex4, nullptr, 16));
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", raw / 10.0);
  return text;
}

struct RunFigures {
  size_t attempts = 0, answered = 0, matched = 0, valueRows = 0, drops = 0;
  std::map<std::string, size_t> results;
};

class OwnAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zelvan-own-answer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const char* cycles = std::getenv("ZELVAN_OWN_ANSWER_CYCLES");
    long_ = cycles != nullptr && std::atoi(cycles) > 0;
    cycles_ = long_ ? cycles : "1";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Runs the poll, then holds each attempt of the recording against the
  // unit's trace, and each decoded row against the answer it came from.
  RunFigures Run(std::vector<std::string> simArgs) {
    RunFigures f;
    simArgs.insert(simArgs.end(), {"--drift", "--trace", "--seed", "7"});
    SimProcess sim(simArgs);
    EXPECT_TRUE(sim.Started());
    if (!sim.Started()) return f;
    CliProcess cli({"--port", sim.PortPath(), "--fast", "--json", "--record", dir_, "poll", "--cycles", cycles_});
    // At most four attempts, each with its wait and guard, per transaction.
    EXPECT_TRUE(cli.Started() && cli.Finish(kCliTimeoutMs + std::stoi(cycles_) * 6 * 6000));
    CliResult r;
    r.lines = cli.Lines();
    const std::vector<Exchange> unit = ReadTrace(sim.TakeStderr());
    std::string folder;
    for (const auto& entry : fs::directory_iterator(dir_)) folder = entry.path().string();
    const Table frames = ReadTable(folder + "/frames.csv");
    const Table values = ReadTable(folder + "/values.csv");
    fs::remove_all(folder);
    f.attempts = frames.rows.size();
    EXPECT_EQ(f.attempts, unit.size()) << "a row per request the unit saw";
    size_t valueRow = 0;
    for (size_t i = 0; i < frames.rows.size() && i < unit.size(); ++i) {
      EXPECT_EQ(frames.At(i, "request_hex"), Hex(unit[i].request)) << "row " << i;
      const std::string result = frames.At(i, "result");
      ++f.results[result];
      if (result != "ok") continue;
      ++f.answered;
      EXPECT_EQ(frames.At(i, "answer_hex"), Hex(unit[i].answer)) << "row " << i << " took another answer";
      if (frames.At(i, "answer_hex") == Hex(unit[i].answer)) ++f.matched;
      if (valueRow >= values.rows.size()) continue;
      EXPECT_EQ(values.At(valueRow, "command"), frames.At(i, "command"));
      if (frames.At(i, "command") == "0x42" && unit[i].answer.size() == 30) {
        const std::string& a = unit[i].answer;
        EXPECT_EQ(values.At(valueRow, "indoor_temp_c"), Tenths(a.substr(13, 4))) << "row " << i;
        EXPECT_EQ(values.At(valueRow, "indoor_humidity_pct"), Tenths(a.substr(17, 4))) << "row " << i;
        EXPECT_EQ(values.At(valueRow, "outdoor_temp_c"), Tenths(a.substr(21, 4))) << "row " << i;
      }
      ++valueRow;
    }
    f.valueRows = values.rows.size();
    EXPECT_EQ(f.valueRows, f.answered) << "a values row per answer taken";
    const JsonDoc doc = LastJson(r.lines);
    EXPECT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int("perCommand.total.lateAnswers"), 0);
    EXPECT_EQ(doc.Int("stats.sentCount"), doc.Int("stats.answeredCount") + doc.Int("stats.failureCount"));
    EXPECT_EQ(static_cast<size_t>(doc.Int("stats.answeredCount")), f.answered);
    f.drops = static_cast<size_t>(doc.Int("perCommand.total.drops"));
    return f;
  }

  static void Report(const std::string& what, const RunFigures& f) {
    std::string causes;
    for (const auto& [name, count] : f.results) causes += " " + name + "=" + std::to_string(count);
    std::printf("%s: %zu attempts, %zu answered (%zu matching the unit's own answer), %zu value rows, "
                "%zu drops;%s\n", what.c_str(), f.attempts, f.answered, f.matched, f.valueRows,
                f.drops, causes.c_str());
  }

  std::string dir_;
  std::string cycles_;
  bool long_ = false;
};

// Paced at 9600 baud, an answer ends 40 to 90 ms after the delay: with 460
// the short answers come within the 500 ms wait, the long ones and those
// noise or a split hold back do not.
TEST_F(OwnAnswer, PacedAnswersAroundTheWaitsEndAreTakenOnlyForTheirOwnRequest) {
  const std::vector<std::string> delays =
      long_ ? std::vector<std::string>{"300", "460", "480", "520", "600"} : std::vector<std::string>{"460", "600"};
  for (const std::string& delay : delays) {
    const RunFigures f = Run({"--pace", "--delay", delay, "--noise", "0.3", "--split", "0.3"});
    Report("paced, delay " + delay, f);
    EXPECT_EQ(f.matched, f.answered);
    if (delay == "460") {
      EXPECT_GT(f.answered, 0u);
    }
  }
}

// Unpaced, an answer arrives at once after its delay; a split holds back
// its second part by up to 10 ms.
TEST_F(OwnAnswer, UnpacedAnswersAroundTheWaitsEndAreTakenOnlyForTheirOwnRequest) {
  const std::vector<std::string> delays =
      long_ ? std::vector<std::string>{"300", "495", "600"} : std::vector<std::string>{"495"};
  for (const std::string& delay : delays) {
    const RunFigures f = Run({"--delay", delay, "--noise", "0.3", "--split", "0.5"});
    Report("unpaced, delay " + delay, f);
    EXPECT_EQ(f.matched, f.answered);
  }
}

}  // namespace
}  // namespace zelvan::e2e
