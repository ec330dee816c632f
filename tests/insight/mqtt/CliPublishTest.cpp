// zelvan-cli --mqtt against a real mosquitto and zelvan-sim: what a poll
// puts on every topic, the last will of a killed run, a broker that goes
// away mid-poll and comes back, a password file, and the command line's
// refusals and warnings.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/CliTestSupport.h"
#include "support/TempDir.h"
#include "support/BrokerProcess.h"
#include "support/MqttReader.h"

namespace zelvan {
namespace {

namespace fs = std::filesystem;
using e2e::CliProcess;
using e2e::CliResult;
using e2e::JsonDoc;
using e2e::kCliTimeoutMs;
using e2e::SimProcess;
using mqtt_test::BrokerProcess;
using mqtt_test::MqttReader;
using mqtt_test::ReadMessage;
using namespace std::chrono_literals;

// The "z" is the prefix given in the broker's URL and "bench" comes from --name; a unit's address
// follows, as in z/bench/1/values.
constexpr const char* kLine = "z/bench/";

// The topic must match in full, the payload need only contain `part`. The empty default is found
// in every payload, so it asks for the topic alone.
bool Has(const std::vector<ReadMessage>& messages, const std::string& topic,
         const std::string& part = "") {
  return std::any_of(messages.begin(), messages.end(), [&](const ReadMessage& m) {
    return m.topic == topic && m.payload.find(part) != std::string::npos;
  });
}

size_t CountOn(const std::vector<ReadMessage>& messages, const std::string& topic) {
  return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                           [&](const ReadMessage& m) { return m.topic == topic; }));
}

// --json makes the run end with the report that LastJson reads, and --gap 10 is what the pace
// test's lower bound of 10 ms rests on. Extra options go in ahead of the command word.
std::vector<std::string> PollArgs(const SimProcess& sim, const std::string& url,
                                  std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--port", sim.PortPath(), "--fast", "--gap", "10", "--json",
                                "--mqtt", url, "--name", "bench"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back("poll");
  return args;
}

// Reads stdout until `n` requests in all have gone out.
bool WaitForRequests(CliProcess& cli, int n) {
  // The short-circuit keeps other lines out of the count: `seen` grows on "Tx:" lines alone, and
  // the predicate turns true at the nth.
  int seen = 0;
  return cli.WaitForLine([&](const std::string& l) { return l.rfind("Tx:", 0) == 0 && ++seen >= n; },
                         kCliTimeoutMs);
}

// The raw text of the JSON object after `"key": ` in `text`, braces matched.
std::string ObjectAfter(const std::string& text, const std::string& key) {
  // The search expects exactly one space between the colon and the brace, as the JSON writer puts
  // it.
  const size_t at = text.find("\"" + key + "\": {");
  // A missing object gives a text no real object can equal, so a comparison with a real one fails
  // and names the key.
  if (at == std::string::npos) return "<no " + key + ">";
  const size_t open = text.find('{', at);
  // For {"a": {"b": 1}} the depth runs 1, 2, 1, 0, and the text up to that last brace is returned.
  // Braces inside strings count as well, so the object's strings must hold none.
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
    if (depth == 0) return text.substr(open, i - open + 1);
  }
  return "<unbalanced>";
}

// GoogleTest builds a new fixture object for every test, so each one has a broker and a simulator
// of its own and no message is left over from another test. The members start both while they are
// constructed; SetUp checks the result and keeps the test body from running if either failed.
class CliPublishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(broker_.Running()) << broker_.Log();
    ASSERT_TRUE(sim_.Started());
  }
  BrokerProcess broker_;
  SimProcess sim_{{"--steady"}};
};

TEST_F(CliPublishTest, APollWithAnAlarmRaisedAndClearedFillsEveryTopic) {
  // The subscription must stand before the run starts. The counts below are compared with the
  // run's own totals, and messages sent before the reader listened would be missing from them.
  MqttReader reader(broker_.Port(), "z/#");
  ASSERT_TRUE(reader.Subscribed());
  CliProcess cli(PollArgs(sim_, broker_.Url("z"), {"--mqtt-attempts"}));
  const std::string b = kLine;
  // The first list of active alarms has to be out before the signal, so that alarm 1 counts as a
  // change and not as part of the starting state.
  ASSERT_TRUE(reader.WaitFor([&](const auto& m) { return Has(m, b + "1/alarms/active"); }));
  kill(sim_.Pid(), SIGUSR1);  // alarm 1 raised
  ASSERT_TRUE(reader.WaitFor([&](const auto& m) { return Has(m, b + "1/alarms", "raised"); }));
  // The second signal waits until the first has shown its effect: standard signals don't queue, so
  // two sent close together could arrive as one.
  kill(sim_.Pid(), SIGUSR1);  // alarm 1 cleared, 2 raised
  ASSERT_TRUE(reader.WaitFor([&](const auto& m) { return Has(m, b + "1/alarms", "\"entry\": 2"); }));
  cli.Signal(SIGTERM);
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  EXPECT_EQ(cli.ExitCode(), 128 + SIGTERM);
  EXPECT_EQ(cli.Stderr(), "");
  const JsonDoc doc = e2e::LastJson(cli.Lines());
  ASSERT_TRUE(doc.ok) << doc.error;
  // The reader has a connection of its own and may lag behind a run that has already ended.
  // Waiting for offline before taking the messages lets the counts below be complete.
  ASSERT_TRUE(reader.WaitFor([&](const auto& m) { return Has(m, b + "status", "offline"); }));
  const std::vector<ReadMessage> all = reader.Messages();

  EXPECT_EQ(reader.Payloads(b + "status"), (std::vector<std::string>{"online", "offline"}));
  // Every request sent gives one attempts message and every answer one values message, so a lost
  // or doubled message breaks the match with the report.
  EXPECT_EQ(static_cast<long long>(CountOn(all, b + "1/attempts")), doc.Int("stats.sentCount"));
  EXPECT_EQ(static_cast<long long>(CountOn(all, b + "1/values")), doc.Int("stats.answeredCount"));
  for (const char* command : {"0x42", "0x43", "0x47", "0x4D", "0x82", "0x83"})
    EXPECT_TRUE(Has(all, b + "1/values", std::string("\"command\": \"") + command + "\"")) << command;
  EXPECT_TRUE(Has(all, b + "1/values", "\"indoor_temp_c\": 25.3"));
  const std::vector<std::string> alarms = reader.Payloads(b + "1/alarms");
  // The second signal makes two changes, alarm 1 cleared and alarm 2 raised, so three come from
  // two signals.
  ASSERT_EQ(alarms.size(), 3u);
  EXPECT_NE(alarms[0].find("\"entry\": 1, \"label\": \"高压\", \"change\": \"raised\""), std::string::npos);
  EXPECT_NE(alarms[1].find("\"entry\": 1, \"label\": \"高压\", \"change\": \"cleared\""), std::string::npos);
  EXPECT_NE(alarms[2].find("\"entry\": 2, \"label\": \"低压\", \"change\": \"raised\""), std::string::npos);
  const std::vector<std::string> active = reader.Payloads(b + "1/alarms/active");
  // Both changes of the second signal share one new list. The three lists are the empty one at the
  // start, the one after the first signal and the one after the second.
  ASSERT_EQ(active.size(), 3u);
  EXPECT_NE(active[0].find("\"active\": []"), std::string::npos);
  EXPECT_NE(active[2].find("\"active\": [{\"entry\": 2, \"label\": \"低压\"}]"), std::string::npos);

  // The last statistics are the run's: the same figures as the report's.
  const std::vector<std::string> stats = reader.Payloads(b + "1/stats");
  ASSERT_FALSE(stats.empty());
  // The two objects are compared as raw text, so the topic and the report must agree in the order
  // and spelling of the figures as well as in their values.
  EXPECT_EQ(ObjectAfter(stats.back(), "perCommand"), ObjectAfter(cli.Lines().back(), "perCommand"));
  EXPECT_NE(stats.back().find("\"dropped\": 0"), std::string::npos);
  EXPECT_EQ(doc.Text("mqtt.state"), "connected");
  EXPECT_EQ(doc.Raw("mqtt.everConnected"), "true");
  EXPECT_EQ(doc.Int("mqtt.dropped"), 0);
  // The reader is subscribed to everything under the prefix, so the run's own count must equal
  // what arrived, online and offline included.
  EXPECT_EQ(doc.Int("mqtt.published"), static_cast<long long>(all.size()));
}

TEST_F(CliPublishTest, AKilledRunLeavesOfflineAsItsLastWill) {
  MqttReader reader(broker_.Port(), "z/#");
  CliProcess cli(PollArgs(sim_, broker_.Url("z")));
  ASSERT_TRUE(reader.WaitFor([&](const auto& m) { return Has(m, std::string(kLine) + "1/values"); }));
  // SIGKILL can't be caught, so the run has no chance to say offline itself; the message seen next
  // comes from the broker, as the will left with it. That no statistics arrive tells this end from
  // an orderly one.
  cli.Signal(SIGKILL);
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  ASSERT_TRUE(reader.WaitFor([&](const auto& m) { return Has(m, std::string(kLine) + "status", "offline"); }));
  EXPECT_EQ(reader.Payloads(std::string(kLine) + "status"),
            (std::vector<std::string>{"online", "offline"}));
  EXPECT_EQ(reader.Count(std::string(kLine) + "1/stats"), 0u) << "a clean stop sends its figures";
}

TEST(CliPublishLost, APortThatHangsUpIsLostOnTheBrokerThenOfflineAtTheEnd) {
  BrokerProcess broker;
  ASSERT_TRUE(broker.Running()) << broker.Log();
  // A poll has no end of its own; here the hang-up after the eighth answer ends it. Those 8
  // answers are the 8 values messages expected below.
  SimProcess sim({"--steady", "--hangup-after", "8"});
  ASSERT_TRUE(sim.Started());
  MqttReader reader(broker.Port(), "z/#");
  ASSERT_TRUE(reader.Subscribed());
  const CliResult r = e2e::RunCli(PollArgs(sim, broker.Url("z")), kCliTimeoutMs);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 3);
  ASSERT_TRUE(reader.WaitFor([](const auto& m) { return Has(m, "z/bench/status", "offline"); }));
  // The order matters: the loss of the port is told while the broker connection still stands, and
  // offline follows when the run ends.
  EXPECT_EQ(reader.Payloads("z/bench/status"), (std::vector<std::string>{"online", "lost", "offline"}));
  EXPECT_EQ(reader.Count("z/bench/1/values"), 8u);
}

// The first step names no command and reads the whole cycle of six; the second asks for 0x42
// alone, which makes seven values messages for each unit. Its limit of 20 lies below the
// simulator's 25.3 degrees, so it fails on purpose.
constexpr const char* kTwoUnitPlan = R"(
[settings]
fast = true
addresses = [1, 2]
[[step]]
name = "readings"
kind = "read"
[[step]]
name = "too warm"
kind = "read"
command = "0x42"
indoor_temp_c = { max = 20 }
)";

// A plan run publishes what a poll does for each unit it asks, and on each
// unit's plan topic every finished step, then the unit's verdict.
TEST(CliPublishPlan, APlanRunPublishesItsLineAndEachStepAndUnitVerdict) {
  BrokerProcess broker;
  ASSERT_TRUE(broker.Running()) << broker.Log();
  SimProcess sim({"--steady", "--address", "1,2"});
  ASSERT_TRUE(sim.Started());
  MqttReader reader(broker.Port(), "z/#");
  ASSERT_TRUE(reader.Subscribed());
  const e2e::TempDir dir;
  const CliResult r = e2e::RunCli({"--port", sim.PortPath(), "--mqtt", broker.Url("z"), "--name",
                                   "bench", "--json", "test", dir.Write("bench.toml", kTwoUnitPlan)},
                                  kCliTimeoutMs);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1) << r.err;  // "too warm" fails on both
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(reader.WaitFor([](const auto& m) { return Has(m, "z/bench/status", "offline"); }));
  const std::vector<ReadMessage> all = reader.Messages();
  EXPECT_EQ(reader.Payloads("z/bench/status"), (std::vector<std::string>{"online", "offline"}));
  const JsonDoc doc = e2e::LastJson(r.lines);
  ASSERT_TRUE(doc.ok) << doc.error;
  // A plan's report holds `mqtt` as a list, where a poll's has a single object, so the path needs
  // an index.
  EXPECT_EQ(doc.Text("mqtt[0].state"), "connected");
  EXPECT_EQ(doc.Int("mqtt[0].dropped"), 0);
  EXPECT_EQ(doc.Int("mqtt[0].published"), static_cast<long long>(all.size()));
  for (const std::string unit : {"1", "2"}) {
    SCOPED_TRACE("unit " + unit);
    const std::string b = "z/bench/" + unit + "/";
    EXPECT_EQ(CountOn(all, b + "values"), 7u);  // the poll cycle's six, then 0x42
    EXPECT_TRUE(Has(all, b + "values", "\"indoor_temp_c\": 25.3"));
    EXPECT_TRUE(Has(all, b + "alarms/active", "\"active\": []"));
    EXPECT_TRUE(Has(all, b + "stats", "\"perCommand\""));
    const std::vector<std::string> verdicts = reader.Payloads(b + "plan");
    // Two steps and the unit's verdict, in that order; the checks below go by position.
    ASSERT_EQ(verdicts.size(), 3u);
    // A unit is named by its port and address, joined with a colon.
    const std::string name = "\"unit\": \"" + sim.PortPath() + ":" + unit + "\"";
    // Only the start is compared, up to the step's kind; the verdict further along is looked for
    // separately.
    EXPECT_EQ(verdicts[0].rfind("{\"type\": \"step\", \"plan\": \"bench.toml\", " + name +
                                    ", \"step\": \"readings\", \"kind\": \"read\"", 0),
              0u)
        << verdicts[0];
    EXPECT_NE(verdicts[0].find("\"verdict\": \"PASS\""), std::string::npos) << verdicts[0];
    EXPECT_NE(verdicts[1].find("\"step\": \"too warm\""), std::string::npos) << verdicts[1];
    EXPECT_NE(verdicts[1].find("\"measured\": \"25.3\", \"verdict\": \"FAIL\""), std::string::npos)
        << verdicts[1];
    // The closing record is compared whole. One failed step of two makes the unit fail, but it
    // doesn't abort the plan, so the reason stays empty.
    EXPECT_EQ(verdicts[2], "{\"type\": \"unit\", \"plan\": \"bench.toml\", " + name + ", \"address\": " +
                               unit + ", \"verdict\": \"FAIL\", \"passed\": false, \"steps\": 2, "
                               "\"failed\": 1, \"abortReason\": \"\"}");
  }
}

// frames.csv's rows: when each attempt was written (ms of the UTC day) and
// which attempt of its transaction it was.
struct Frame {
  // The date is dropped, so a later frame can have a smaller number when the recording passes
  // midnight; MedianStep allows for that.
  long long ms = 0;
  std::string attempt;
};

std::vector<Frame> Frames(const std::string& recordDir) {
  std::vector<Frame> frames;
  // Folders come in no particular order, so the steps between frames mean something only when the
  // recording is a single folder.
  for (const auto& folder : fs::directory_iterator(recordDir)) {
    std::ifstream in(folder.path() / "frames.csv");
    std::string line;
    std::getline(in, line);  // the header: utc_time, console_time, address, command, attempt
    while (std::getline(in, line)) {
      std::vector<std::string> cells;
      std::stringstream row(line);
      // The size is tested before the next cell is read, so the split stops after the fifth and
      // later columns are ignored.
      for (std::string cell; cells.size() < 5 && std::getline(row, cell, ',');) cells.push_back(cell);
      // Rows cut short are skipped. A time needs 23 characters to reach the end of its
      // milliseconds, and a shorter one would make the conversions below throw.
      if (cells.size() < 5 || cells[0].size() < 23) continue;
      const std::string& t = cells[0];  // 2024-05-06T03:15:42.123Z
      // 03:15:42.123 gives 10800000 + 900000 + 42000 + 123 = 11742123.
      const long long ms = std::stoll(t.substr(11, 2)) * 3600000 + std::stoll(t.substr(14, 2)) * 60000 +
                           std::stoll(t.substr(17, 2)) * 1000 + std::stoll(t.substr(20, 3));
      frames.push_back({ms, cells[4]});
    }
  }
  return frames;
}

// The median time from one attempt to the next over frames [from, to).
long long MedianStep(const std::vector<Frame>& frames, size_t from, size_t to) {
  std::vector<long long> steps;
  // Begins one past `from`, because a step needs the frame before it: [10, 60) gives 49 steps. An
  // end beyond the recording is cut to its size. Adding a day before the modulo carries a step
  // over midnight: from 23:59:59.990 to 00:00:00.010 it is 10 - 86399990 + 86400000 = 20 ms.
  for (size_t i = from + 1; i < to && i < frames.size(); ++i)
    steps.push_back((frames[i].ms - frames[i - 1].ms + 86400000) % 86400000);
  // With no step to measure the result is -1, which is below any real step and fails the test's
  // lower bound of 10.
  if (steps.empty()) return -1;
  // nth_element puts just the middle value in its place, which is all a median needs; for an even
  // number of steps it is the upper of the two middle ones. A few long pauses hardly move it, as
  // they would an average.
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  return steps[steps.size() / 2];
}

TEST_F(CliPublishTest, ABrokerStoppedMidPollAndStartedAgainGetsMessagesAgainWhileThePollKeepsItsPace) {
  char dir[] = "/tmp/zelvan-mqtt-record-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // A queue of 50 is small beside the 300 requests made while the broker is away, so it is sure to
  // overflow.
  CliProcess cli(PollArgs(sim_, broker_.Url("z"), {"--mqtt-queue", "50", "--record", dir}));
  {
    // Values on the broker prove that publishing worked before the stop, so the later message
    // about a broken connection has one to speak of. The block closes this reader before its
    // broker goes away.
    MqttReader before(broker_.Port(), "z/#");
    ASSERT_TRUE(before.WaitFor([&](const auto& m) { return Has(m, std::string(kLine) + "1/values"); }));
  }
  ASSERT_TRUE(WaitForRequests(cli, 60));
  // The first 60 requests went out with the broker there and serve as the measure for the pace
  // without it.
  broker_.Stop();
  // Far more records than the queue holds: the oldest values give way.
  ASSERT_TRUE(WaitForRequests(cli, 60 + 300));
  // The run knows the broker only by the URL it was started with, so the broker has to come back
  // on the same port.
  ASSERT_TRUE(broker_.Start()) << broker_.Log();
  // The old reader's connection is gone, so a new one listens. Its longer limit of 60 s leaves
  // room for the run to find the broker again.
  MqttReader after(broker_.Port(), "z/#");
  ASSERT_TRUE(after.WaitFor([&](const auto& m) {
    return Has(m, std::string(kLine) + "1/values") && Has(m, std::string(kLine) + "status", "online");
  }, 60s));
  // The line went on as fast as before while the broker was away; the
  // count of requests is the clock here.
  const size_t sent = std::count_if(cli.Lines().begin(), cli.Lines().end(),
                                    [](const std::string& l) { return l.rfind("Tx:", 0) == 0; });
  cli.Signal(SIGTERM);
  ASSERT_TRUE(cli.Finish(kCliTimeoutMs));
  const JsonDoc doc = e2e::LastJson(cli.Lines());
  ASSERT_TRUE(doc.ok) << doc.error;

  // The signal may cut the last wait short; no other request went
  // unanswered (no attempt but the first in the recording, below).
  EXPECT_LE(doc.Int("stats.failureCount"), 1);
  const std::vector<Frame> frames = Frames(dir);
  // The recording is counted against the report first, since the frame numbers used for the pace
  // hold only if no attempt is missing.
  EXPECT_EQ(static_cast<long long>(frames.size()), doc.Int("stats.sentCount"));
  EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](const Frame& f) { return f.attempt == "1"; }))
      << "every request answered at its first attempt";
  EXPECT_GE(sent, 360u);
  // The attempts came as often with the broker away (the 60th to the
  // 360th) as with it there (the 10th to the 60th): the records' own times.
  const long long connected = MedianStep(frames, 10, 60);
  // This window is the stretch from the stop of the broker to its return, measured by the
  // recording's own times and not by when the test read the output.
  const long long away = MedianStep(frames, 60, 360);
  EXPECT_GE(connected, 10) << "the gap between transactions";
  // The bounds are two thirds and three halves of the connected pace: at 20 ms, from 13 to 30. The
  // lower one matters too, since a line that sped up without the broker would mean that publishing
  // had been holding it back.
  EXPECT_LE(away, connected * 3 / 2) << "with the broker: " << connected << " ms, without: " << away;
  EXPECT_GE(away, connected * 2 / 3) << "with the broker: " << connected << " ms, without: " << away;
  // Without a drop the queue would not have been full, and the pace above would say nothing about
  // a full one.
  EXPECT_GT(doc.Int("mqtt.dropped"), 0);
  EXPECT_EQ(doc.Text("mqtt.state"), "connected");
  // The drops of the time away are told to the broker once it is back.
  ASSERT_TRUE(after.WaitFor([&](const auto& m) { return Has(m, std::string(kLine) + "status", "offline"); }));
  // The total on the broker must be the one in the final report, which is why offline, sent at the
  // end of the run, is awaited first.
  EXPECT_TRUE(Has(after.Messages(), std::string(kLine) + "1/stats", "\"dropped\": " +
                                                                      std::to_string(doc.Int("mqtt.dropped"))))
      << ::testing::PrintToString(after.Payloads(std::string(kLine) + "1/stats")).substr(0, 2000);
  const std::string err = cli.Stderr();
  const std::string at = "127.0.0.1:" + std::to_string(broker_.Port());
  // Both changes, the break and the return, must have been told to the user on stderr.
  EXPECT_NE(err.find("zelvan-cli: the connection to the broker at " + at + " broke"), std::string::npos) << err;
  EXPECT_NE(err.find("zelvan-cli: publishing to the broker at " + at + " now"), std::string::npos) << err;
  fs::remove_all(dir);
}

TEST(CliPublishAuth, APasswordFromTheEnvironmentLogsInAndAWrongOneIsRefused) {
  BrokerProcess broker({{{"alice", "s3cret"}}, false});
  ASSERT_TRUE(broker.Running()) << broker.Log();
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  // This broker asks for a login, so the reader needs one as well.
  MqttReader reader(broker.Port(), "z/#", "alice", "s3cret");
  ASSERT_TRUE(reader.Subscribed());
  const std::string at = "127.0.0.1:" + std::to_string(broker.Port());
  // `send 42` makes a single request and ends by itself. The user name, and the password if there
  // is one, travel in the broker's URL.
  const auto run = [&](const std::string& userInfo, std::vector<std::string> more) {
    std::vector<std::string> args{"--port", sim.PortPath(), "--fast", "--json", "--mqtt",
                                  broker.Url("z", userInfo), "--name", "bench"};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), {"send", "42"});
    return e2e::RunCli(args, kCliTimeoutMs);
  };

  // The child inherits this process's environment. RunCli returns after the run, so the variable
  // can be removed right away, and the later runs have just the password in their URL.
  setenv("ZELVAN_MQTT_PASSWORD", "s3cret", 1);
  const CliResult good = run("alice", {});
  unsetenv("ZELVAN_MQTT_PASSWORD");
  ASSERT_TRUE(good.finished);
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(e2e::LastJson(good.lines).Text("mqtt.state"), "connected");
  EXPECT_TRUE(reader.WaitFor([](const auto& m) { return Has(m, "z/bench/1/values", "\"command\": \"0x42\""); }));

  const CliResult wrong = run("alice:wrong", {});
  ASSERT_TRUE(wrong.finished);
  EXPECT_EQ(wrong.exitCode, 0) << "a broker out of reach is no failure of the run";
  EXPECT_EQ(wrong.err.rfind("zelvan-cli: cannot publish yet: the broker at " + at +
                                " refused the user name or password",
                            0),
            0u)
      << wrong.err;
  // The refused login shows in the broker's state alone: the request on the line was still
  // answered.
  const JsonDoc doc = e2e::LastJson(wrong.lines);
  EXPECT_EQ(doc.Text("mqtt.state"), "auth_failed");
  EXPECT_EQ(doc.Raw("mqtt.everConnected"), "false");
  EXPECT_EQ(doc.Int("stats.answeredCount"), 1);

  // The same refusal, but the broker is now a condition of the run: it ends with 2 before anything
  // goes out on the line.
  const CliResult required = run("alice:wrong", {"--mqtt-required"});
  ASSERT_TRUE(required.finished);
  EXPECT_EQ(required.exitCode, 2);
  EXPECT_TRUE(required.lines.empty()) << "nothing sent";
  EXPECT_EQ(required.err.rfind("zelvan-cli: the run needs the broker (--mqtt-required), but the broker at " +
                                   at + " refused the user name or password",
                               0),
            0u)
      << required.err;
}

// An empty `err` matches any stderr, because every text starts with the empty one. `sent` says
// whether the run printed anything on stdout.
struct StartCase {
  std::vector<std::string> options;
  int exitCode;
  std::string err;  // the start of stderr
  bool sent;
};

// Runs zelvan-cli --port PORT OPTIONS COMMAND... for each case.
void ExpectStarts(const SimProcess& sim, const std::vector<std::string>& command,
                  const std::vector<StartCase>& cases) {
  for (const StartCase& c : cases) {
    // Names the case's options in every failure below; without it a failed check would not tell
    // which row it belongs to.
    SCOPED_TRACE(::testing::PrintToString(c.options));
    // The case's options come after a --port that is already there, so a case that brings its own
    // --port asks for two lines.
    std::vector<std::string> args{"--port", sim.PortPath(), "--fast"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), command.begin(), command.end());
    const CliResult r = e2e::RunCli(args, kCliTimeoutMs);
    // A run that doesn't finish leaves this helper at once, and the cases after it are not tried.
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(!r.lines.empty(), c.sent);
  }
}

TEST(CliPublishStart, EachBrokerProblemAtTheStartHasItsMessageAndOnlyARequiredBrokerEndsTheRun) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  // Nobody listens on this port of the local machine, so a connection is refused at once and the
  // test needn't wait for a timeout.
  const std::string nobody = "127.0.0.1:" + std::to_string(mqtt_test::FreeLoopbackPort());
  // Two kinds of trouble are kept apart. A broker that can't be reached gives a warning and exit 0
  // with the request sent, unless --mqtt-required makes it 2; a wrong option gives 2 and nothing
  // sent. Names under .invalid are reserved and don't resolve. The bytes E6 B3 BD form one valid
  // UTF-8 character, so that name is accepted, while C0 AF and FF are not valid.
  ExpectStarts(sim, {"send", "42"}, {
      {{"--mqtt", "mqtt://" + nobody + "/z"}, 0,
       "zelvan-cli: cannot publish yet: nothing accepts connections at " + nobody + " (", true},
      {{"--mqtt", "mqtt://" + nobody + "/z", "--mqtt-required"}, 2,
       "zelvan-cli: the run needs the broker (--mqtt-required), but nothing accepts connections at " + nobody,
       false},
      {{"--mqtt", "mqtt://zelvan-no-such-host.invalid/z"}, 0,
       "zelvan-cli: cannot publish yet: the broker host zelvan-no-such-host.invalid is unknown; the run goes on",
       true},
      {{"--mqtt", "http://" + nobody + "/z"}, 2,
       "zelvan-cli: --mqtt needs a URL as mqtt://[USER[:PASSWORD]@]HOST[:PORT]/PREFIX or mqtts://...\nTry 'zelvan-cli --help'",
       false},
      {{"--mqtt", "mqtt://h:0/z"}, 2, "zelvan-cli: --mqtt needs a broker port from 1 to 65535\n", false},
      {{"--mqtt", "mqtt://h/z/#"}, 2, "zelvan-cli: --mqtt: the topic prefix must not hold", false},
      {{"--mqtt="}, 2, "zelvan-cli: --mqtt needs a URL as", false},
      // A topic that is not UTF-8 makes the broker drop the connection.
      {{"--mqtt", "mqtt://h/z\xC0\xAF"}, 2,
       "zelvan-cli: --mqtt: the topic prefix is not valid UTF-8, which every MQTT topic must be\n", false},
      {{"--mqtt", "mqtt://h/z", "--name", "line\xFF"}, 2,
       "zelvan-cli: --name needs valid UTF-8, as every MQTT topic is; \"line\\xFF\" is not\n", false},
      {{"--mqtt", "mqtt://h/z", "--name", "\xE6\xB3\xBD"}, 0, "", true},
      {{"--name", "x"}, 2, "zelvan-cli: --name needs --mqtt URL\n", false},
      {{"--mqtt-required"}, 2, "zelvan-cli: --mqtt-required needs --mqtt URL\n", false},
      {{"--mqtt", "mqtt://h/z", "--mqtt-ca", "/etc/hostname"}, 2,
       "zelvan-cli: --mqtt-ca needs an mqtts:// URL\n", false},
      {{"--mqtt", "mqtts://h/z", "--mqtt-ca", "/zelvan/no/such.crt"}, 2,
       "zelvan-cli: cannot read the CA file /zelvan/no/such.crt: No such file or directory\n", false},
      {{"--mqtt", "mqtt://h/z", "--mqtt-qos", "3"}, 2,
       "zelvan-cli: --mqtt-qos needs DATA or DATA,EVENTS, each 0, 1 or 2, such as 0 or 1,2; \"3\" is not\n",
       false},
      {{"--mqtt", "mqtt://h/z", "--mqtt-qos", "0,"}, 2, "zelvan-cli: --mqtt-qos needs DATA", false},
      {{"--mqtt", "mqtt://h/z", "--mqtt-queue", "0"}, 2,
       "zelvan-cli: --mqtt-queue needs a number of records from 1 to 1000000; \"0\" is not\n", false},
      {{"--mqtt", "mqtt://h/z", "--mqtt-attempts=1"}, 2, "zelvan-cli: --mqtt-attempts takes no value\n", false},
  });
}

// A plan run starts publishing as a poll does; one --name for two lines
// would mix them on the broker.
TEST(CliPublishStart, APlanRunRefusesWhatAPollRefusesAndOneNameForTwoLines) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  const std::string nobody = "127.0.0.1:" + std::to_string(mqtt_test::FreeLoopbackPort());
  const e2e::TempDir dir;
  // One step with one command keeps the run short, and it sets no limit that could fail, so exit 0
  // depends on the start alone.
  const std::string plan = dir.Write("one.toml", "[[step]]\nname = \"one\"\nkind = \"read\"\ncommand = \"0x42\"\n");
  // In the last case the same port is given twice, once by ExpectStarts and once here, which
  // counts as two lines. Their topics would be the same under one name, so the run is refused
  // before a request goes out.
  ExpectStarts(sim, {"test", plan}, {
      {{"--mqtt", "mqtt://" + nobody + "/z"}, 0,
       "zelvan-cli: cannot publish yet: nothing accepts connections at " + nobody + " (", true},
      {{"--mqtt", "mqtt://" + nobody + "/z", "--mqtt-required"}, 2,
       "zelvan-cli: the run needs the broker (--mqtt-required), but nothing accepts connections at " + nobody,
       false},
      {{"--port", sim.PortPath(), "--mqtt", "mqtt://" + nobody + "/z", "--name", "bench"}, 2,
       "zelvan-cli: --name names one line, but the plan runs 2; leave it out", false},
  });
}

}  // namespace
}  // namespace zelvan
