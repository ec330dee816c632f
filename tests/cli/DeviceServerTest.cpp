// The console over a real serial device server: ser2net bridges a
// zelvan-sim pseudo-terminal to a raw TCP port, and another to a Telnet
// port with RFC 2217, on loopback; zelvan-cli opens them by their network
// names. Each bridge has a unit of its own, as ser2net hands one device to
// one connection at a time.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/CliTestSupport.h"
#include "support/Ser2netProcess.h"

namespace zelvan::e2e {
namespace {

namespace fs = std::filesystem;
using Kind = Ser2netBridge::Kind;

CliResult RunOnName(const std::string& name, std::vector<std::string> args) {
  args.insert(args.begin(), {"--port", name});
  return RunCli(args, kCliTimeoutMs);
}

class DeviceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rawUnit.Started() && rfcUnit.Started());
    server = std::make_unique<Ser2netProcess>(std::vector<Ser2netBridge>{
        {Kind::kRaw, rawUnit.PortPath()}, {Kind::kRfc2217, rfcUnit.PortPath()}});
    ASSERT_TRUE(server->Started()) << server->Config() << server->Output();
  }
  // Both network names, raw first.
  std::vector<std::string> Names() const { return {server->Name(0), server->Name(1)}; }

  SimProcess rawUnit{{"--steady", "--trace"}};
  SimProcess rfcUnit{{"--steady", "--trace"}};
  std::unique_ptr<Ser2netProcess> server;
};

TEST_F(DeviceServerTest, APollCycleOverEitherKindReadsAndDecodesAsOnALocalPort) {
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    const CliResult r = RunOnName(name, {"--json", "poll", "--cycles", "1"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(LinesStarting(r.lines, "Tx:").size(), 6u);
    const JsonDoc doc = LastJson(r.lines);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int("stats.answeredCount"), 6);
    EXPECT_EQ(doc.Int("deviceData.indoorTemp"), 253);
    EXPECT_EQ(doc.Int("deviceData.tempSetpoint"), 240);
    EXPECT_EQ(doc.Int("deviceData.unitRole"), 2);
  }
}

// Six fixed waits at 9600 baud take 3 s a cycle; fast ones end at their
// answers. The bound only tells the two apart.
TEST_F(DeviceServerTest, FastModeOverEitherKindEndsEachWaitAtItsAnswer) {
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    CliProcess cli({"--port", name, "--fast", "--json", "poll", "--cycles", "2"});
    ASSERT_TRUE(cli.Started() && cli.Finish(kCliTimeoutMs));
    EXPECT_EQ(cli.ExitCode(), 0) << cli.Stderr();
    const JsonDoc doc = LastJson(cli.Lines());
    EXPECT_EQ(doc.Int("stats.sentCount"), 12);
    EXPECT_EQ(doc.Int("stats.answeredCount"), 12);
    EXPECT_LT(cli.WallSeconds(), 3.0);
  }
}

TEST_F(DeviceServerTest, AScanOverEitherKindFindsTheUnitAndItsTexts) {
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    const CliResult r = RunOnName(name, {"--json", "scan", "--from", "1", "--to", "3", "--timeout", "300"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const JsonDoc doc = LastJson(r.lines);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.Int("units[0].address"), 1);
    EXPECT_EQ(doc.Text("units[0].collectorName"), "ZV-SIM");
    EXPECT_EQ(doc.leaves.count("units[1].address"), 0u);
  }
}

TEST_F(DeviceServerTest, ARecordingOverEitherKindHasARowPerAttempt) {
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    std::string dir = (fs::temp_directory_path() / "zelvan-net-record-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const CliResult r = RunOnName(name, {"--record", dir, "poll", "--cycles", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<fs::path> folders(fs::directory_iterator(dir), fs::directory_iterator{});
    ASSERT_EQ(folders.size(), 1u);
    std::ifstream frames(folders[0] / "frames.csv");
    int lines = 0;
    for (std::string line; std::getline(frames, line);) ++lines;
    EXPECT_EQ(lines, 1 + 6) << "a header and the six attempts";
    fs::remove_all(dir);
  }
}

// ser2net sets its device as RFC 2217 asks, which the unit reads off its
// pseudo-terminal; a raw port keeps the rate of ser2net's configuration.
TEST_F(DeviceServerTest, TheRateRfc2217SetsIsTheUnitsLineAndARawPortKeepsItsOwn) {
  for (const char* baud : {"4800", "19200"}) {
    const CliResult rfc = RunOnName(server->Name(1), {"--baud", baud, "send", "42"});
    EXPECT_EQ(rfc.exitCode, 0) << rfc.err;
    const CliResult raw = RunOnName(server->Name(0), {"--baud", baud, "send", "42"});
    EXPECT_EQ(raw.exitCode, 0) << raw.err;
  }
  const std::string rfcTrace = rfcUnit.TakeStderr();
  const size_t at4800 = rfcTrace.find("-- line 4800 baud");
  ASSERT_NE(at4800, std::string::npos) << rfcTrace;
  EXPECT_NE(rfcTrace.find("-- line 19200 baud", at4800), std::string::npos) << rfcTrace;
  const std::string rawTrace = rawUnit.TakeStderr();
  EXPECT_NE(rawTrace.find("-- line 9600 baud"), std::string::npos) << rawTrace;
  EXPECT_EQ(rawTrace.find("-- line 4800 baud"), std::string::npos) << rawTrace;
}

// The device server switched off in the middle of a poll: the connection
// ends as a pulled adapter's line does.
TEST(DeviceServerLoss, KillingTheServerMidPollIsALostPort) {
  for (Kind kind : {Kind::kRaw, Kind::kRfc2217}) {
    SimProcess unit({"--steady"});
    ASSERT_TRUE(unit.Started());
    Ser2netProcess server({{kind, unit.PortPath()}});
    ASSERT_TRUE(server.Started()) << server.Output();
    SCOPED_TRACE(server.Name(0));
    CliProcess cli({"--port", server.Name(0), "--json", "poll"});
    ASSERT_TRUE(cli.WaitForLine([](const std::string& l) { return l.rfind("(命令一致)", 0) == 0; },
                                kCliTimeoutMs));
    server.Kill();
    ASSERT_TRUE(cli.Finish(kCliTimeoutMs)) << "the poll went on after the server was gone";
    EXPECT_EQ(cli.ExitCode(), 3);
    EXPECT_NE(cli.Stderr().find("the port was lost"), std::string::npos) << cli.Stderr();
  }
}

}  // namespace
}  // namespace zelvan::e2e
