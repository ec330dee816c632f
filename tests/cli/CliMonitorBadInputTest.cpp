// zelvan-cli monitor on a line played by the test on a pseudo-terminal:
// noise, split frames, two masters at once, frames longer than any
// command's, a rate that does not match, a line that never goes quiet. No
// crash, no hang, honest counts, and every stop within a second.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/CliTestSupport.h"
#include "support/PtyPair.h"
#include "protocol/FrameCodec.h"

namespace zelvan::e2e {
namespace {

constexpr int kStopMs = 1000;

std::string Frame(uint8_t address, uint8_t code, std::vector<uint8_t> info = {}) {
  const EncodedRequest e = EncodeRequest(address, code, info.data(), static_cast<int>(info.size()));
  return std::string(e.chars.begin(), e.chars.end());
}
std::string Answer43(uint8_t address) { return Frame(address, 0x00, {0x01}); }
std::string Answer42(uint8_t address) { return Frame(address, 0x00, {0, 253, 2, 38, 255, 221}); }

bool Starts(const std::string& line, const char* head) { return line.rfind(head, 0) == 0; }

// The monitor on `pty`, listening; `play` writes the line; then a signal.
JsonDoc ListenTo(test::PtyPair& pty, const std::function<void()>& play, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--port", pty.Path(), "--json"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("monitor");
  CliProcess monitor(args);
  EXPECT_TRUE(monitor.WaitForLine([](const std::string& l) { return Starts(l, "monitor: listening on "); },
                                  kCliTimeoutMs));
  play();
  monitor.Signal(SIGINT);
  EXPECT_TRUE(monitor.Finish(kStopMs)) << "the monitor did not stop within a second";
  EXPECT_EQ(monitor.ExitCode(), 128 + SIGINT) << monitor.Stderr();
  return LastJson(monitor.Lines());
}

struct BadLine {
  const char* name;
  std::string bytes;
  long long requests, answered, unanswered, unsolicited, unreadable, noise;
};

std::string Overlong() { return "~" + std::string(900, '3') + "\r"; }
std::string NoEnd() { return "~" + std::string(5000, '3'); }
// What a UART at the wrong rate makes of frames: bytes with the line's
// start and end characters among them, never a frame whose fields hold.
std::string WrongRate() {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>(i % 7 == 0 ? 0x7E : i % 11 == 0 ? 0x0D : 0x80 + i % 90);
  return bytes;
}

class MonitorOnABadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(MonitorOnABadLine, CountsWhatCameHonestlyAndStops) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const BadLine& c = GetParam();
  const JsonDoc doc = ListenTo(pty, [&] { pty.Write(c.bytes); });
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("monitor.requests"), c.requests);
  EXPECT_EQ(doc.Int("monitor.answered"), c.answered);
  EXPECT_EQ(doc.Int("monitor.unanswered") + doc.Int("monitor.stopped"), c.unanswered);
  EXPECT_EQ(doc.Int("monitor.unsolicited"), c.unsolicited);
  if (c.noise >= 0) {
    EXPECT_EQ(doc.Int("monitor.unreadableFrames"), c.unreadable);
    EXPECT_EQ(doc.Int("monitor.noiseBytes"), c.noise);
  } else {  // what it is made of is the rate's business: none of it is an exchange
    EXPECT_GT(doc.Int("monitor.unreadableFrames") + doc.Int("monitor.noiseBytes"), 0);
  }
  EXPECT_EQ(doc.Int("monitor.bytesHeard"), static_cast<long long>(c.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MonitorOnABadLine,
    ::testing::Values(
        BadLine{"NoiseAroundFrames", "xyz" + Frame(1, 0x43) + "\x01\x02" + Answer43(1), 1, 1, 0, 0, 0, 5},
        BadLine{"TwoMastersAtOnce", Frame(1, 0x43) + Frame(2, 0x42) + Answer43(1) + Answer42(2), 2, 1, 1, 1, 0, 0},
        BadLine{"FrameLongerThanAnyCommands", Overlong() + Frame(1, 0x43) + Answer43(1), 1, 1, 0, 0, 1, 0},
        BadLine{"FrameThatNeverEnds", NoEnd(), 0, 0, 0, 0, 0, 5001},
        BadLine{"WrongRate", WrongRate(), 0, 0, 0, 0, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame split into pieces that come apart is one frame.
TEST(MonitorOnASplitLine, PiecesOfFramesMakeOneExchange) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const std::string request = Frame(1, 0x42);
  const std::string answer = Answer42(1);
  const JsonDoc doc = ListenTo(pty, [&] {
    for (const std::string& piece : {request.substr(0, 3), request.substr(3, 7), request.substr(10)}) {
      pty.Write(piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the pieces come apart, as on a line
    }
    pty.Write(answer.substr(0, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pty.Write(answer.substr(20));
  });
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("monitor.requests"), 1);
  EXPECT_EQ(doc.Int("monitor.answered"), 1);
  EXPECT_EQ(doc.Int("monitor.noiseBytes"), 0);
  EXPECT_EQ(doc.Int("deviceData.indoorTemp"), 253);
}

// Bytes without a pause until the monitor has gone: its stop still comes
// within a second, and what it heard is counted.
TEST(MonitorOnALineThatNeverGoesQuiet, StopsWithinASecondAndCountsTheNoise) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  std::atomic<bool> talking{true};
  std::thread line;
  const JsonDoc doc = ListenTo(pty, [&] {
    line = std::thread([&] {
      const std::string noise(512, '5');
      while (talking.load() && pty.WriteWithin(noise, 100)) {
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // it has been heard going
  });
  talking.store(false);
  line.join();
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_GT(doc.Int("monitor.noiseBytes"), 0);
  EXPECT_EQ(doc.Int("monitor.requests"), 0);
  EXPECT_LE(doc.Int("monitor.noiseBytes"), doc.Int("monitor.bytesHeard"));
}

// --baud auto on a line that brings no whole frame: a signal ends the
// search at once; on one that does, it settles and says at which rate.
TEST(MonitorBaudAuto, SearchEndsAtASignalAndSettlesOnALineWithFrames) {
  {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CliProcess monitor({"--port", pty.Path(), "--baud", "auto", "monitor"});
    ASSERT_TRUE(monitor.WaitForLine([](const std::string& l) { return Starts(l, "monitor: searching"); },
                                    kCliTimeoutMs));
    pty.Write(WrongRate());
    monitor.Signal(SIGINT);
    EXPECT_TRUE(monitor.Finish(kStopMs)) << "the search did not end within a second";
    EXPECT_EQ(monitor.ExitCode(), 128 + SIGINT);
  }
  test::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  std::atomic<bool> talking{true};
  std::thread line([&] {
    while (talking.load() && pty.WriteWithin(Frame(1, 0x43) + Answer43(1), 100)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  CliProcess monitor({"--port", pty.Path(), "--baud", "auto", "--json", "monitor"});
  const bool listening =
      monitor.WaitForLine([](const std::string& l) { return Starts(l, "monitor: listening on "); }, kCliTimeoutMs);
  monitor.Signal(SIGINT);
  EXPECT_TRUE(monitor.Finish(kStopMs));
  talking.store(false);
  line.join();
  ASSERT_TRUE(listening) << monitor.Stderr();
  EXPECT_NE(monitor.Stderr().find("listening at 1200 baud (found by --baud auto)"), std::string::npos)
      << monitor.Stderr();
  const JsonDoc doc = LastJson(monitor.Lines());
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(doc.Int("monitor.baud"), 1200);
  EXPECT_EQ(doc.Raw("monitor.baudAuto"), "true");
}

}  // namespace
}  // namespace zelvan::e2e
