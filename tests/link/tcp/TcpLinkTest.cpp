// The raw TCP link against a server end the test plays on a free
// loopback port.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/PtyPair.h"
#include "support/TcpServerEnd.h"
#include "link/tcp/TcpLink.h"
#include "protocol/FrameEnd.h"
#include "util/SteadyMs.h"

namespace zelvan {
namespace {

using test::TcpServerEnd;
using test::WaitUntil;

// The local array is as large as the ring's storage, so one read can take all that is held. A
// caller that passes arrivals needs room for kStorage entries, as one stamp goes with each byte.
std::string Take(RxRingBuffer& rx, int64_t* arrivals = nullptr) {
  uint8_t buf[RxRingBuffer::kStorage];
  const int32_t n = rx.Read(buf, sizeof buf, arrivals);
  return std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
}

// The length comes from the string, not from a terminator, so zero bytes inside it are sent too.
int Write(Link& link, const std::string& s) {
  return link.Write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}

RxRingBuffer::Deadline In(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

// The link works on rx by reference, so rx must be declared before it: members are destroyed in
// reverse order, and the link has to go first.
class TcpLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Ok()); }
  // Opens the link on the server and accepts it there.
  void Connect(int baud = 9600) {
    link.ReadToward(&FrameCharsToGo);  // as the console has it
    // Open can return before the test calls Accept, because the kernel completes the handshake for
    // a listening socket. That lets one thread play both ends in turn.
    const OpenResult opened = link.Open(server.Name("tcp"), baud);
    ASSERT_TRUE(opened.Opened()) << opened.reason;
    // A failed ASSERT in this helper leaves only Connect, and the calling test carries on.
    ASSERT_TRUE(server.Accept());
  }
  TcpServerEnd server;
  RxRingBuffer rx;
  TcpLink link{rx};
};

TEST_F(TcpLinkTest, BytesPassUnchangedBothWaysStampedWithTheirArrival) {
  Connect(4800);
  EXPECT_EQ(link.Rate(), 4800);  // the rate given: the waits are reckoned from it
  EXPECT_EQ(link.PortName(), server.Name("tcp"));
  // The explicit length keeps the zero byte and what follows it; built from the literal alone, the
  // string would stop after \xff.
  const std::string request("~21\r\n\x11\x13\xff\x00\x7f", 10);
  EXPECT_EQ(Write(link, request), 10);
  EXPECT_EQ(server.Read(10), request);

  // Read before the server writes, and again once all 8 bytes are held, so the two times enclose
  // every arrival on the same clock.
  const int64_t before = SteadyMs();
  server.Write(std::string("~2001\xff\x00\r", 8));
  ASSERT_TRUE(WaitUntil([&] { return rx.Count() == 8; }));
  const int64_t after = SteadyMs();
  int64_t arrivals[RxRingBuffer::kStorage] = {};
  EXPECT_EQ(Take(rx, arrivals), std::string("~2001\xff\x00\r", 8));
  for (int i = 0; i < 8; ++i) {
    EXPECT_GE(arrivals[i], before);
    EXPECT_LE(arrivals[i], after);
  }
}

TEST_F(TcpLinkTest, AServerHangingUpIsALostPortReportedOnceAndCloseIsNot) {
  std::atomic<int> lost{0};
  link.SetLostHandler([&] { ++lost; });
  // Also with fast mode's reading waits on and none under way: the
  // receive thread still watches for the end.
  for (bool readingWaits : {false, true}) {
    // One link and one handler serve both passes, so the count starts afresh in each.
    lost = 0;
    link.ReadWhileWaiting(readingWaits);
    Connect();
    server.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return link.Lost(); })) << readingWaits;
    // Waited for apart from Lost(), since the handler may run a little later than the state
    // changes.
    EXPECT_TRUE(WaitUntil([&] { return lost.load() == 1; }));
    EXPECT_EQ(Write(link, "~x\r"), 0);
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    // Checked again after Close, which must not add a second report for a connection already lost.
    EXPECT_EQ(lost.load(), 1);
  }
  link.ReadWhileWaiting(false);

  // Opened again (the lost state cleared), then closed by us: no report.
  ASSERT_TRUE(link.Open(server.Name("tcp"), 9600).Opened());
  ASSERT_TRUE(server.Accept());
  EXPECT_FALSE(link.Lost());
  link.Close();
  EXPECT_TRUE(server.ClientClosed());
  EXPECT_EQ(lost.load(), 1);
}

TEST_F(TcpLinkTest, AReadingWaitHoldsAnAnswerWholeAndEndsAtAHangUp) {
  std::atomic<int> lost{0};
  link.SetLostHandler([&] { ++lost; });
  Connect();
  link.ReadWhileWaiting(true);
  // The first five characters come alone and the rest 20 ms later, so a wait that ended at the
  // first bytes would leave Take with only part of the frame.
  std::thread far([&] {
    server.Write("~2001");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.Write("4A00000000FDAD\r");
  });
  EXPECT_TRUE(link.WaitFor(&FrameCharsToGo, In(3000)));
  far.join();
  EXPECT_EQ(Take(rx), "~20014A00000000FDAD\r");

  server.CloseClient();
  // A passed deadline also gives false; Lost() on the next line is what shows that the hang-up
  // ended this wait.
  EXPECT_FALSE(link.WaitFor(&FrameCharsToGo, In(3000)));
  EXPECT_TRUE(link.Lost());
  EXPECT_TRUE(WaitUntil([&] { return lost.load() == 1; }));
}

TEST_F(TcpLinkTest, OpenTwiceIsRefusedAndALiteralV6AddressOrAHostNameConnects) {
  Connect();
  EXPECT_EQ(link.Open(server.Name("tcp"), 9600).error, OpenError::kAlreadyOpen);
  link.Close();

  TcpServerEnd v6(true);
  ASSERT_TRUE(v6.Ok());
  // The name is asked for with "socket" where the other tests use "tcp"; Open accepts both.
  ASSERT_TRUE(link.Open(v6.Name("socket"), 9600).Opened());
  ASSERT_TRUE(v6.Accept());
  link.Close();

  // Looked up by name rather than read as an address.
  const std::string byName = "tcp://localhost:" + std::to_string(server.Port());
  const OpenResult opened = link.Open(byName, 9600);
  ASSERT_TRUE(opened.Opened()) << opened.reason;
  EXPECT_TRUE(server.Accept());
}

TEST(TcpLinkOpen, EachWayOfNotConnectingHasItsOwnCause) {
  // With no listener on that port the kernel refuses the connection at once. The same name with a
  // rate of 0 must give kBadRate instead, so that row differs from the first in its rate alone.
  const std::string nobody = "tcp://127.0.0.1:" + std::to_string(test::FreePort());
  // Nothing is accepted here, so once the backlog is full a further connection gets no reply and
  // can only time out.
  TcpServerEnd full(false, 0);
  ASSERT_TRUE(full.Ok());
  ASSERT_TRUE(full.FillBacklog());

  const struct {
    std::string name;
    int baud;
    OpenError cause;
  } cases[] = {
      {nobody, 9600, OpenError::kRefused},
      {"tcp://no-such-host.invalid:4001", 9600, OpenError::kUnknownHost},
      {"tcp://224.0.0.1:4001", 9600, OpenError::kUnreachable},  // multicast: never a TCP peer
      {full.Name("tcp"), 9600, OpenError::kTimedOut},
      {"tcp://127.0.0.1", 9600, OpenError::kBadAddress},
      {nobody, 0, OpenError::kBadRate},
  };
  RxRingBuffer rx;
  // Short times keep the unanswered row quick. One link runs through all the rows, so each failed
  // open must leave it closed and ready for the next.
  TcpLink link(rx, NetworkTimes{300, 300});
  for (const auto& c : cases) {
    const OpenResult opened = link.Open(c.name, c.baud);
    EXPECT_EQ(opened.error, c.cause) << c.name << ": " << opened.reason;
    EXPECT_FALSE(opened.reason.empty()) << c.name;
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.PortName(), c.name);
  }
}

TEST(TcpLinkOpen, AConnectionUnderWayEndsWhenCancelled) {
  TcpServerEnd full(false, 0);
  ASSERT_TRUE(full.Ok());
  ASSERT_TRUE(full.FillBacklog());

  RxRingBuffer rx;
  TcpLink link(rx, NetworkTimes{600000, 600000});  // only the cancel can end it
  std::atomic<bool> done{false};
  // Cancels over and over, because a cancel that comes before Open has begun is not kept: a single
  // early one would be lost, and Open would sit out its long times.
  std::thread canceller([&] {
    while (!done.load()) {
      link.CancelOpen();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const OpenResult opened = link.Open(full.Name("tcp"), 9600);
  done = true;
  canceller.join();
  EXPECT_EQ(opened.error, OpenError::kCancelled) << opened.reason;
  EXPECT_FALSE(link.IsOpen());

  // A cancel with no open under way is not kept for the next one.
  TcpServerEnd server;
  link.CancelOpen();
  EXPECT_TRUE(link.Open(server.Name("tcp"), 9600).Opened());
}

}  // namespace
}  // namespace zelvan
