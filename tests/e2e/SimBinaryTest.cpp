// zelvan-sim as a process: its port, its link, its answers on the line, and
// how it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/SimRunner.h"

namespace zelvan::sim {
namespace {

const std::string kReq42 = "~210160420000FDB0\r";
const std::string kReq43 = "~210160430000FDAF\r";
const std::string kAnswer42 = "~21016000400C00FD0226FFDDFAD7\r";
const std::string kAnswer43 = "~21016000E00201FD3E\r";

class Client {
 public:
  // Opened as a plain program would, without setting raw mode.
  explicit Client(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {}
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  std::string Ask(const std::string& requests, int answers, int timeoutMs = 3000) const {
    if (write(fd_, requests.data(), requests.size()) != static_cast<ssize_t>(requests.size())) return {};
    return SimRunner::ReadFrames(fd_, answers, timeoutMs);
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself. stat would follow it, and a link left behind with its pty gone
  // would count as absent.
  return lstat(path.c_str(), &st) == 0;
}

TEST(SimBinary, ServesOnItsPtyAndLinkThenStopsCleanlyOnSigterm) {
  // The process id keeps test runs going on at the same time off each other's link.
  const std::string link = "/tmp/zelvan-sim-test-" + std::to_string(getpid());
  unlink(link.c_str());
  ASSERT_EQ(symlink("/nonexistent/stale", link.c_str()), 0);  // left by a crashed run

  SimRunner sim;
  ASSERT_TRUE(sim.Start({"--steady", "--link", link}));
  EXPECT_EQ(sim.FirstLine().rfind("/dev/pts/", 0), 0u) << sim.FirstLine();
  char target[256] = {};
  // readlink adds no terminator; the zeroed buffer and the byte held back keep the target a valid
  // C string.
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(sim.FirstLine(), target);
  {
    Client client(link);
    ASSERT_TRUE(client.Ok());
    // The client leaves the terminal settings alone, so this match needs a pty that is raw
    // already: ICRNL would turn the closing 0x0D into 0x0A.
    EXPECT_EQ(client.Ask(kReq42, 1), kAnswer42);  // 0x0D arrives as 0x0D
    // Nothing echoed back to the unit, so nothing more is answered.
    EXPECT_EQ(SimRunner::ReadFrames(client.Fd(), 1, 200), "");
  }
  {
    Client again(sim.FirstLine());  // the line outlives a client closing
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.Ask(kReq43, 1), kAnswer43);
  }
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitExit(), 0);
  // Checked after WaitExit, because the link may still be there while the process is shutting
  // down.
  EXPECT_FALSE(Exists(link));
}

TEST(SimBinary, DelayedAnswersToBackToBackRequestsAllArriveInOrder) {
  SimRunner sim;
  ASSERT_TRUE(sim.Start({"--steady", "--delay", "200"}));
  Client client(sim.FirstLine());
  ASSERT_TRUE(client.Ok());
  // Both requests go out in one write, so the second is there while the first answer is still
  // being held back.
  EXPECT_EQ(client.Ask(kReq42 + kReq43, 2), kAnswer42 + kAnswer43);
  sim.Signal(SIGINT);
  EXPECT_EQ(sim.WaitExit(), 0);
}

TEST(SimBinary, HangupAfterAnswersDeliversThemThenClosesTheLineAndExitsZero) {
  SimRunner sim;
  ASSERT_TRUE(sim.Start({"--steady", "--hangup-after", "2"}));
  Client client(sim.FirstLine());
  ASSERT_TRUE(client.Ok());
  EXPECT_EQ(client.Ask(kReq42, 1), kAnswer42);
  EXPECT_EQ(client.Ask(kReq43, 1), kAnswer43);
  // No signal is sent here. Waiting for the exit first also means the simulator's end of the pty
  // is closed before the read below.
  EXPECT_EQ(sim.WaitExit(), 0);
  char c = 0;
  EXPECT_LE(read(client.Fd(), &c, 1), 0);  // hung up: end of file or EIO, at once
}

TEST(SimBinary, Sigusr1RaisesTheNextAlarm) {
  SimRunner sim;
  ASSERT_TRUE(sim.Start({"--steady"}));
  sim.Signal(SIGUSR1);  // pending before the request is written
  Client client(sim.FirstLine());
  ASSERT_TRUE(client.Ok());
  // The fourth INFO byte goes from 00 to 01. That raises the character sum by one, so CHKSUM drops
  // from FB56 to FB55.
  EXPECT_EQ(client.Ask("~210160820000FDAC\r", 1), "~21016000400C002700010000FB55\r");
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitExit(), 0);
}

TEST(SimBinary, HelpExitsZeroAndBadOptionsExitTwo) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* stderrHas;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, ""},
      {{"--drop", "2"}, 2, "Usage: zelvan-sim"},
      {{"--address", "x"}, 2, "--address"},
  };
  for (const auto& c : cases) {
    SimRunner sim;
    sim.Start(c.args);
    EXPECT_EQ(sim.WaitExit(), c.status) << c.args[0];
    EXPECT_NE(sim.Stderr().find(c.stderrHas), std::string::npos) << c.args[0];
  }
}

}  // namespace
}  // namespace zelvan::sim
