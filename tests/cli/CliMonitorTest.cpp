// zelvan-cli monitor against real parts: a real master (zelvan-cli poll)
// drives the simulator with its faults on while the monitor listens on the
// simulator's tap. What the monitor heard must be what the master did and
// what the simulator traced, row for row; the tap shows the monitor never
// wrote. ZELVAN_MONITOR_CYCLES lengthens the run (minutes at a few hundred).
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CliTestSupport.h"
#include "support/RecordingFiles.h"
#include "support/Ser2netProcess.h"

namespace zelvan::e2e {
namespace {

// A listener's stop (a signal) settles what is open and reports: within
// a second, whatever the line does.
constexpr int kStopMs = 1000;

int Cycles(int byDefault) {
  const char* text = std::getenv("ZELVAN_MONITOR_CYCLES");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : byDefault;
}

bool IsListening(const std::string& line) { return line.rfind("monitor: listening on ", 0) == 0; }

// Every column but the times and the note, which say when and who.
std::vector<std::string> Content(const Csv& csv, size_t row) {
  std::vector<std::string> out;
  for (size_t c = 0; c < csv.header.size(); ++c) {
    const std::string& name = csv.header[c];
    if (name == "utc_time" || name == "console_time" || name == "note" || name == "answer_ms") continue;
    out.push_back(c < csv.rows[row].size() ? csv.rows[row][c] : "");
  }
  return out;
}

struct Heard {
  JsonDoc master;
  JsonDoc heard;
  std::vector<std::string> heardLines;
  std::string trace;
  std::string masterFolder;
  std::string heardFolder;
};

// The master polls `cycles` cycles over the simulator's own port while the
// monitor listens on `taps` (one path, or the received and sent sides).
Heard PollWhileListening(const TempDir& dir, const std::vector<std::string>& tapArgs,
                       const std::vector<std::string>& taps, const std::vector<std::string>& masterArgs) {
  Heard run;
  std::vector<std::string> simArgs = {"--steady", "--drop", "0.15", "--corrupt", "0.1", "--noise", "0.2",
                                      "--split", "0.2", "--delay", "30", "--seed", "11", "--trace"};
  simArgs.insert(simArgs.end(), tapArgs.begin(), tapArgs.end());
  SimProcess sim(simArgs);
  EXPECT_TRUE(sim.Started());
  const std::string heardDir = dir.Path() + "/heard";
  const std::string masterDir = dir.Path() + "/master";
  std::filesystem::create_directory(heardDir);
  std::filesystem::create_directory(masterDir);
  std::vector<std::string> monitorArgs;
  for (const std::string& tap : taps) monitorArgs.insert(monitorArgs.end(), {"--port", tap});
  monitorArgs.insert(monitorArgs.end(), {"--json", "--record", heardDir, "monitor"});
  CliProcess monitor(monitorArgs);
  EXPECT_TRUE(monitor.WaitForLine(IsListening, kCliTimeoutMs));
  std::vector<std::string> args = masterArgs;
  args.insert(args.end(), {"--json", "--record", masterDir});
  const CliResult master = RunOn(sim, args);
  EXPECT_TRUE(master.finished);
  monitor.Signal(SIGINT);
  EXPECT_TRUE(monitor.Finish(kStopMs)) << "the monitor did not stop within a second";
  EXPECT_EQ(monitor.ExitCode(), 128 + SIGINT) << monitor.Stderr();
  sim.Stop();
  run.trace = sim.TakeStderr();
  run.master = LastJson(master.lines);
  run.heard = LastJson(monitor.Lines());
  run.heardLines = monitor.Lines();
  run.masterFolder = RecordingFolder(masterDir);
  run.heardFolder = RecordingFolder(heardDir);
  return run;
}

void ExpectHeardWhatTheMasterDid(const Heard& run) {
  ASSERT_TRUE(run.master.ok) << run.master.error;
  ASSERT_TRUE(run.heard.ok) << run.heard.error;
  const JsonDoc& m = run.master;
  const JsonDoc& h = run.heard;
  for (const char* path : {"stats.sentCount", "stats.answeredCount", "stats.failureCount"}) {
    EXPECT_EQ(h.Int(path), m.Int(path)) << path;
  }
  for (int i = 0; i < 6; ++i) {
    const std::string at = "perCommand.commands[" + std::to_string(i) + "].";
    SCOPED_TRACE(m.Text(at + "command"));
    for (const char* field : {"command", "transactions", "attempts", "answered", "failed.noAnswer",
                              "failed.checksum", "failed.incomplete", "failed.lateOrForeign", "answerMs.count"}) {
      EXPECT_EQ(h.Raw(at + field), m.Raw(at + field)) << field;
    }
    // The unit answers 30 ms after each request: no one hears it sooner
    // (stamps are whole milliseconds, so one may read a millisecond less).
    EXPECT_GE(h.Int(at + "answerMs.min"), 29);
    EXPECT_GE(m.Int(at + "answerMs.min"), 29);
  }
  EXPECT_EQ(h.Raw("deviceData"), m.Raw("deviceData"));
  for (const char* value : {"deviceData.indoorTemp", "deviceData.tempSetpoint", "deviceData.clockYear"}) {
    EXPECT_EQ(h.Int(value), m.Int(value)) << value;
  }
  // The summary against the simulator's own account of the line.
  EXPECT_EQ(h.Int("monitor.requests"), static_cast<long long>(TraceCount(run.trace, "rx ")));
  EXPECT_EQ(h.Int("monitor.answers") + h.Int("monitor.lateAnswers") + h.Int("monitor.unsolicited"),
            static_cast<long long>(TraceCount(run.trace, "tx ")));
  EXPECT_EQ(h.Int("perCommand.total.failed.noAnswer"),
            static_cast<long long>(TraceCount(run.trace, "-- answer dropped")));
  EXPECT_EQ(h.Int("monitor.retries"), m.Int("stats.sentCount") - m.Int("perCommand.total.transactions"));
  EXPECT_EQ(h.Int("monitor.unanswered") + h.Int("monitor.stopped"),
            m.Int("perCommand.total.transactions") - m.Int("perCommand.total.answered"));
  EXPECT_EQ(h.Text("monitor.cycle[0].command"), "0x42");
  EXPECT_EQ(h.Text("monitor.cycle[5].command"), "0x83");
  EXPECT_EQ(h.Text("monitor.cycle[6].command"), "<absent>");
  EXPECT_NE(run.trace.find("-- tap: listeners wrote 0 bytes"), std::string::npos) << run.trace;
  EXPECT_EQ(run.trace.find("bytes came from a listener"), std::string::npos);
}

void ExpectRecordingsRowForRow(const Heard& run) {
  ASSERT_FALSE(run.masterFolder.empty());
  ASSERT_FALSE(run.heardFolder.empty());
  for (const char* table : {"/frames.csv", "/values.csv"}) {
    SCOPED_TRACE(table);
    const Csv master = ReadCsv(run.masterFolder + table);
    const Csv heard = ReadCsv(run.heardFolder + table);
    ASSERT_EQ(heard.header, master.header);
    ASSERT_EQ(heard.rows.size(), master.rows.size());
    for (size_t r = 0; r < heard.rows.size(); ++r) {
      ASSERT_EQ(Content(heard, r), Content(master, r)) << "row " << r;
      EXPECT_EQ(heard.At(r, "note").rfind("heard", 0), 0u) << "row " << r;
    }
  }
}

struct MasterCase {
  const char* name;
  std::vector<std::string> args;  // after --port
  int cycles;
};

class MonitorOnTheTap : public ::testing::TestWithParam<MasterCase> {};

TEST_P(MonitorOnTheTap, HearsWhatTheMasterDidRowForRow) {
  TempDir dir;
  const std::string tap = dir.Path() + "/tap";
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"poll", "--cycles", std::to_string(Cycles(GetParam().cycles))});
  const Heard run = PollWhileListening(dir, {"--tap", tap}, {tap}, args);
  ExpectHeardWhatTheMasterDid(run);
  ExpectRecordingsRowForRow(run);
  EXPECT_FALSE(LinesStarting(run.heardLines, "Heard Tx:").empty());
  EXPECT_TRUE(LinesStarting(run.heardLines, "Tx:").empty()) << "a listener sent a request";
}

INSTANTIATE_TEST_SUITE_P(Masters, MonitorOnTheTap,
                         ::testing::Values(MasterCase{"Fast", {"--fast"}, 4}, MasterCase{"Fixed", {}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// An RS-232 Y cable: one adapter hears the requests, another the answers;
// merged by arrival, they are the same line.
TEST(MonitorOnTwoTaps, MergesTheDirectionsIntoTheMastersExchanges) {
  TempDir dir;
  const std::string rx = dir.Path() + "/rx";
  const std::string tx = dir.Path() + "/tx";
  const Heard run = PollWhileListening(dir, {"--tap-rx", rx, "--tap-tx", tx}, {rx, tx},
                                     {"--fast", "poll", "--cycles", std::to_string(Cycles(3))});
  ExpectHeardWhatTheMasterDid(run);
  ExpectRecordingsRowForRow(run);
}

// A device server on the bus: ser2net serves the tap over raw TCP or
// RFC 2217, and the monitor hears the master's exchanges through it. Setting
// the server's line (RFC 2217) reaches the tap as a rate, never as a byte.
class MonitorBehindADeviceServer : public ::testing::TestWithParam<Ser2netBridge::Kind> {};

TEST_P(MonitorBehindADeviceServer, HearsTheMastersExchangesAndWritesNothing) {
  TempDir dir;
  const std::string tap = dir.Path() + "/tap";
  SimProcess sim({"--steady", "--drop", "0.15", "--seed", "3", "--trace", "--tap", tap});
  ASSERT_TRUE(sim.Started());
  Ser2netProcess server({{GetParam(), std::filesystem::canonical(tap).string()}});
  ASSERT_TRUE(server.Started()) << server.Output();
  CliProcess monitor({"--port", server.Name(0), "--json", "monitor"});
  ASSERT_TRUE(monitor.WaitForLine(IsListening, kCliTimeoutMs)) << monitor.Stderr();
  const CliResult master = RunOn(sim, {"--fast", "--json", "poll", "--cycles", "2"});
  ASSERT_TRUE(master.finished);
  // The master has its answers; the server may still be passing the last on.
  const JsonDoc m = LastJson(master.lines);
  ASSERT_TRUE(m.ok) << m.error;
  const bool heardAll = monitor.WaitForLine(
      [&, n = 0LL](const std::string& line) mutable {
        n += line.rfind("Heard Rx:", 0) == 0 ? 1 : 0;
        return n >= m.Int("stats.sentCount");
      },
      kCliTimeoutMs);
  monitor.Signal(SIGINT);
  EXPECT_TRUE(monitor.Finish(kStopMs));
  ASSERT_TRUE(heardAll);
  const JsonDoc h = LastJson(monitor.Lines());
  ASSERT_TRUE(h.ok) << h.error;
  for (const char* path : {"stats.sentCount", "stats.answeredCount", "perCommand.total.transactions",
                           "perCommand.total.failed.noAnswer"}) {
    EXPECT_EQ(h.Int(path), m.Int(path)) << path;
  }
  server.Stop();
  sim.Stop();
  const std::string trace = sim.TakeStderr();
  EXPECT_NE(trace.find("-- tap: listeners wrote 0 bytes"), std::string::npos) << trace;
}

INSTANTIATE_TEST_SUITE_P(Servers, MonitorBehindADeviceServer,
                         ::testing::Values(Ser2netBridge::Kind::kRaw, Ser2netBridge::Kind::kRfc2217),
                         [](const auto& info) {
                           return std::string(info.param == Ser2netBridge::Kind::kRaw ? "Tcp" : "Rfc2217");
                         });

}  // namespace
}  // namespace zelvan::e2e
