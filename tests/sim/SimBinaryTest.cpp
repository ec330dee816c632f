// zelvan-sim as a process: its port, its link, its answers on the line, and
// how it ends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/SimProcess.h"
#include "tools/sim/SimFrame.h"

namespace zelvan::sim {
namespace {

using e2e::SimProcess;

// Reads from `fd` until `eoiCount` bytes 0x0D have come or the time is up.
std::string ReadFrames(int fd, int eoiCount, int timeoutMs) {
  // The deadline is taken once, so partial reads share one time budget and a slow trickle of bytes
  // cannot stretch the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string got;
  // The count runs over everything gathered so far. A read can bring more than was asked for, and
  // the surplus is returned too, so an extra answer makes the caller's comparison fail.
  while (std::count(got.begin(), got.end(), '\r') < eoiCount) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // The remaining time is clamped to 0 because poll takes a negative timeout as "wait for ever".
    // On a timeout or error the loop ends with what has come, so the caller gets a short string to
    // compare.
    if (poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) break;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// The last four digits are the two's complement of the sum of the characters between ~ and
// themselves: 210160420000 adds up to 0x250, and 0x10000 - 0x250 = 0xFDB0. Any edit to a frame
// needs them worked out again.
const std::string kReq42 = "~210160420000FDB0\r";
const std::string kReq43 = "~210160430000FDAF\r";
// In LENGTH 400C the low three digits count INFO characters, 0x00C = 12, and the first is their
// check digit: 0 + 0 + 12, negated modulo 16, is 4. INFO holds 0x00FD = 253, 0x0226 = 550 and
// 0xFFDD = -35.
const std::string kAnswer42 = "~21016000400C00FD0226FFDDFAD7\r";
const std::string kAnswer43 = "~21016000E00201FD3E\r";
const std::string kReq51 = "~210160510000FDB0\r";
// The length must be given, as the text holds NUL bytes and a plain literal would end at the
// first. It is 13 characters up to LENGTH, 34 of INFO and 5 for checksum and 0x0D: 52.
const std::string kAnswer51 =
    std::string("~21016000C022ZV-SIM\0\0\0\0V1.0Zelvan Sim \xD4\xF3\xB6\xFB\xCE\xC4\0\0\0F211\r", 52);

// Owns one descriptor from construction to destruction. A failed open is kept as a negative fd_,
// so a test checks Ok() before it asks anything.
class Client {
 public:
  // Opened as a plain program would, without setting raw mode.
  explicit Client(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {}
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  // Sends all requests in one write, so several reach the unit back to back. A short or failed
  // write gives an empty string, which fails against an expected answer.
  std::string Ask(const std::string& requests, int answers, int timeoutMs = 3000) const {
    if (write(fd_, requests.data(), requests.size()) != static_cast<ssize_t>(requests.size())) return {};
    return ReadFrames(fd_, answers, timeoutMs);
  }
  int Fd() const { return fd_; }
  // Reads the current settings first, so that nothing but the two speeds changes. A pty notes the
  // rate but does not slow its bytes to it, so any pacing seen by a test comes from the simulator.
  bool SetSpeed(speed_t speed) const {
    termios t{};
    return tcgetattr(fd_, &t) == 0 && cfsetospeed(&t, speed) == 0 && cfsetispeed(&t, speed) == 0 &&
           tcsetattr(fd_, TCSANOW, &t) == 0;
  }
  // Time from writing `requests` to the last byte of `answers` answers.
  double AskTimedMs(const std::string& requests, int answers, std::string& got) const {
    const auto start = std::chrono::steady_clock::now();
    // The limit is wider than Ask's usual 3 s. If it runs out, the time returned is about the
    // limit, and `got` shows what is missing.
    got = Ask(requests, answers, 10000);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  int fd_;
};

// A console on the network, for the simulator's --listen.
class TcpClient {
 public:
  // `name` as the simulator prints it: tcp://127.0.0.1:PORT.
  explicit TcpClient(const std::string& name) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The name has a colon after "tcp" as well, so the port is what follows the last one. The host
    // part is not read: the connection goes to the loopback address.
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(name.substr(name.rfind(':') + 1))));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      // Setting -1 after the close makes Ok() report the failure and keeps the destructor from
      // closing the same number again.
      close(fd_);
      fd_ = -1;
    }
  }
  ~TcpClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  std::string Ask(const std::string& request, int answers, int timeoutMs = 3000) const {
    // Without MSG_NOSIGNAL, sending on a connection the simulator has closed could raise SIGPIPE
    // and end the whole test program instead of returning an error.
    if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return {};
    return ReadFrames(fd_, answers, timeoutMs);
  }
  // The simulator closed the connection: end of file within the time.
  bool HungUp(int timeoutMs = 3000) const {
    pollfd p{fd_, POLLIN, 0};
    char c = 0;
    // End of file gives 0 and a reset gives -1, and both count as hung up. A byte that arrives
    // instead is consumed and makes the result false.
    return poll(&p, 1, timeoutMs) == 1 && recv(fd_, &c, 1, 0) <= 0;
  }

 private:
  int fd_;
};

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself. stat would follow it and report a leftover link as gone once
  // the pty behind it no longer exists.
  return lstat(path.c_str(), &st) == 0;
}

TEST(SimBinary, ServesOnItsPtyAndLinkThenStopsCleanlyOnSigterm) {
  const std::string link = "/tmp/zelvan-sim-test-" + std::to_string(getpid());
  // symlink fails if the name is already taken, so it is cleared first. The result is ignored,
  // since there is normally nothing to remove.
  unlink(link.c_str());
  ASSERT_EQ(symlink("/nonexistent/stale", link.c_str()), 0);  // left by a crashed run

  SimProcess sim({"--steady", "--link", link});
  ASSERT_TRUE(sim.Started());
  EXPECT_EQ(sim.PortPath().rfind("/dev/pts/", 0), 0u) << sim.PortPath();
  // readlink adds no NUL, so the buffer starts zeroed and its last byte is kept out of reach.
  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(sim.PortPath(), target);
  {
    Client client(link);
    ASSERT_TRUE(client.Ok());
    EXPECT_EQ(client.Ask(kReq42, 1), kAnswer42);  // 0x0D arrives as 0x0D
    // Nothing echoed back to the unit, so nothing more is answered.
    EXPECT_EQ(ReadFrames(client.Fd(), 1, 200), "");
  }
  {
    Client again(sim.PortPath());  // the line outlives a client closing
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.Ask(kReq43, 1), kAnswer43);
  }
  sim.Signal(SIGTERM);
  // The link is looked for after the exit has been waited for. Checked earlier, it could still be
  // there while the simulator is shutting down.
  EXPECT_EQ(sim.WaitExit(), 0);
  EXPECT_FALSE(Exists(link));
}

TEST(SimBinary, DelayedAnswersToBackToBackRequestsAllArriveInOrder) {
  SimProcess sim({"--steady", "--delay", "200"});
  ASSERT_TRUE(sim.Started());
  Client client(sim.PortPath());
  ASSERT_TRUE(client.Ok());
  // Both requests go out in one write, so the second is there while the first answer is still held
  // back. Comparing the joined text checks the order as well as the content.
  EXPECT_EQ(client.Ask(kReq42 + kReq43, 2), kAnswer42 + kAnswer43);
  sim.Signal(SIGINT);
  EXPECT_EQ(sim.WaitExit(), 0);
}

TEST(SimBinary, HangupAfterAnswersDeliversThemThenClosesTheLineAndExitsZero) {
  SimProcess sim({"--steady", "--hangup-after", "2"});
  ASSERT_TRUE(sim.Started());
  Client client(sim.PortPath());
  ASSERT_TRUE(client.Ok());
  EXPECT_EQ(client.Ask(kReq42, 1), kAnswer42);
  EXPECT_EQ(client.Ask(kReq43, 1), kAnswer43);
  // No signal is sent: the second answer alone must end the process. Waiting here also keeps the
  // read below from blocking on a line that is still open.
  EXPECT_EQ(sim.WaitExit(), 0);
  char c = 0;
  EXPECT_LE(read(client.Fd(), &c, 1), 0);  // hung up: end of file or EIO, at once
}

TEST(SimBinary, Sigusr1RaisesTheNextAlarm) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  sim.Signal(SIGUSR1);  // pending before the request is written
  Client client(sim.PortPath());
  ASSERT_TRUE(client.Ok());
  // One INFO digit differs from the answer without an alarm, 0 having become 1. The character sum
  // rises by one, so the checksum falls from FB56 to FB55.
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
      {{"--drop", "2"}, 2, "\nTry 'zelvan-sim --help' for more information.\n"},
      {{"--address", "x"}, 2, "--address"},
      {{"--address", "1,2,1"}, 2, "address 1 twice"},
      {{"--steady", "--drift"}, 2, "exclude each other"},
  };
  for (const auto& c : cases) {
    // Started() is not asked for, as these runs are expected to end by themselves. The exit is
    // waited for before stderr is examined, so the message has been written by then.
    SimProcess sim(c.args);
    EXPECT_EQ(sim.WaitExit(), c.status) << c.args[0];
    EXPECT_NE(sim.TakeStderr().find(c.stderrHas), std::string::npos) << c.args[0];
  }
}

TEST(SimBinary, ListensInPlaceOfAPtyForOneConsoleAtATimeTheNewestTakingTheLine) {
  // Port 0 asks the system for a free one, so parallel runs do not collide. The number really in
  // use comes from PortPath().
  SimProcess sim({"--steady", "--listen", "0", "--hangup-after", "2", "--trace"});
  ASSERT_TRUE(sim.Started());
  ASSERT_EQ(sim.PortPath().rfind("tcp://127.0.0.1:", 0), 0u) << sim.PortPath();
  {
    TcpClient first(sim.PortPath());
    ASSERT_TRUE(first.Ok());
    EXPECT_EQ(first.Ask(kReq42, 1), kAnswer42);
    TcpClient second(sim.PortPath());  // takes the line over: the first is hung up on
    ASSERT_TRUE(second.Ok());
    EXPECT_TRUE(first.HungUp());
    // The first console has already had one answer. Were the count carried over, this answer would
    // be the second, and the line would close before the next request is answered.
    EXPECT_EQ(second.Ask(kReq43, 1), kAnswer43);
    EXPECT_EQ(second.Ask(kReq42, 1), kAnswer42);
    EXPECT_TRUE(second.HungUp()) << "--hangup-after 2, counted for each console";
  }
  for (int next = 0; next < 2; ++next) {  // the unit stays, each console after the last
    TcpClient again(sim.PortPath());
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.Ask(kReq42, 1), kAnswer42);
  }
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitExit(), 0);
  // Consoles above ended in three ways: by reaching the answer count, by closing their own side,
  // and by being displaced. Each has to leave its own note.
  const std::string trace = sim.TakeStderr();
  EXPECT_NE(trace.find("-- hung up"), std::string::npos) << trace;
  EXPECT_NE(trace.find("-- console gone"), std::string::npos) << trace;
  EXPECT_NE(trace.find("-- console replaced by the next"), std::string::npos) << trace;
}

TEST(SimBinary, TracesTheRateTheClientSetOnTheLineEachTimeItChanges) {
  SimProcess sim({"--steady", "--trace"});
  ASSERT_TRUE(sim.Started());
  Client client(sim.PortPath());
  ASSERT_TRUE(client.Ok());
  // Each constant is paired with its number because a speed_t value need not equal the baud rate.
  // 4800 comes twice to show that setting the same rate again adds no trace line.
  for (const auto& [speed, baud] : {std::pair{B4800, 4800}, std::pair{B4800, 4800}, std::pair{B1200, 1200}}) {
    ASSERT_TRUE(client.SetSpeed(speed));
    EXPECT_EQ(client.Ask(kReq42, 1), kAnswer42) << baud;
  }
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitExit(), 0);
  const std::string trace = sim.TakeStderr();
  const size_t at4800 = trace.find("-- line 4800 baud\nrx ");
  ASSERT_NE(at4800, std::string::npos) << trace;
  EXPECT_EQ(trace.find("-- line 4800 baud", at4800 + 1), std::string::npos) << "only a change is traced";
  // The search starts at the 4800 line, so the 1200 line must come after it, directly before the
  // request that follows the change.
  EXPECT_NE(trace.find("-- line 1200 baud\nrx ", at4800), std::string::npos) << trace;
}

// Ten bit times for each character: 52 characters take 433 ms at 1200 baud and 54 ms at 9600. The
// 1000.0 keeps the division from being done in integers.
double WireMs(size_t chars, int baud) { return chars * 10 * 1000.0 / baud; }

TEST(SimBinary, PacedAnswersTakeTheirWireTimeAtTheRateTheClientSetLast) {
  SimProcess sim({"--steady", "--pace"});
  ASSERT_TRUE(sim.Started());
  Client client(sim.PortPath());
  ASSERT_TRUE(client.Ok());
  struct Case {
    speed_t speed;
    int baud;
  };
  // Slow first: a rate read once, or only at the first answer, shows as a
  // fast line that is too fast or a fast one that is too slow.
  const std::vector<Case> cases = {{B1200, 1200}, {B9600, 9600}};
  std::vector<double> took;
  for (const auto& c : cases) {
    ASSERT_TRUE(client.SetSpeed(c.speed));
    std::string got;
    took.push_back(client.AskTimedMs(kReq51, 1, got));
    EXPECT_EQ(got, kAnswer51) << c.baud;
    // Only a lower bound is set for each rate, since a busy machine can make an answer late but
    // not early.
    EXPECT_GE(took.back(), WireMs(kAnswer51.size(), c.baud)) << c.baud << " baud";
  }
  // The ideal times are 433 ms and 54 ms, so half of the first, about 217 ms, leaves some 160 ms
  // for scheduling delays.
  EXPECT_LT(took[1], took[0] / 2);
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitExit(), 0);
}

TEST(SimBinary, WithoutPaceAnswersComeAtOnceWhateverTheRate) {
  SimProcess sim({"--steady"});
  ASSERT_TRUE(sim.Started());
  Client client(sim.PortPath());
  ASSERT_TRUE(client.Ok() && client.SetSpeed(B1200));
  std::string got;
  const double took = client.AskTimedMs(kReq51 + kReq51 + kReq51 + kReq51, 4, got);
  EXPECT_EQ(got, kAnswer51 + kAnswer51 + kAnswer51 + kAnswer51);
  // Four answers of 52 characters make 208, or 1733 ms at 1200 baud, so they must all be in within
  // 867 ms.
  EXPECT_LT(took, WireMs(got.size(), 1200) / 2);  // 1.7 s of wire
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitExit(), 0);
}

TEST(SimBinary, UnitsOnOneLineAnswerTheirOwnAddressesAndNoOneElse) {
  SimProcess sim({"--steady", "--address", "1,2,7"});
  ASSERT_TRUE(sim.Started());
  Client client(sim.PortPath());
  ASSERT_TRUE(client.Ok());
  // BuildAnswer puts its second argument where an answer has RTN and a request has CID2, so with
  // empty INFO it yields a complete request.
  const auto request = [](uint8_t adr) { return SimFrame::BuildAnswer(adr, 0x42, {}); };
  const std::vector<uint8_t> analog = {0x00, 0xFD, 0x02, 0x26, 0xFF, 0xDD};
  // When the unit rightly stays silent the full time is spent waiting, hence 300 ms instead of the
  // usual 3 s.
  EXPECT_EQ(client.Ask(request(3), 1, 300), "");
  for (uint8_t adr : {7, 1, 2}) {
    EXPECT_EQ(client.Ask(request(adr), 1), SimFrame::BuildAnswer(adr, 0, analog)) << int{adr};
  }
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.WaitExit(), 0);
}

}  // namespace
}  // namespace zelvan::sim
