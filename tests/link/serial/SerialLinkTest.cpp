// The serial link over pseudo-terminals whose far end the test plays.
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/PtyPair.h"
#include "link/RxRingBuffer.h"
#include "link/serial/SerialLink.h"
#include "protocol/FrameEnd.h"

namespace zelvan {
namespace {

using test::PtyPair;
using test::WaitUntil;

std::string Take(RxRingBuffer& rx) {
  uint8_t buf[RxRingBuffer::kStorage];
  const int32_t n = rx.Read(buf, sizeof buf);
  return std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
}

int Write(SerialLink& link, const std::string& s) {
  return link.Write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}

RxRingBuffer::Deadline In(int ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

class SerialLinkTest : public ::testing::Test {
 protected:
  // Told what the console tells it: the receive thread gathers frames.
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    link.ReadToward(&FrameCharsToGo);
  }
  PtyPair pty;
  RxRingBuffer rx;
  SerialLink link{rx};
};

TEST(SerialLinkNames, DevicePathMapsComNamesBareNamesAndPaths) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},     {"COM10", "/dev/ttyS9"},  {"com3", "/dev/ttyS2"},
      {"COM99", "/dev/ttyS98"},   {"COM0", "/dev/COM0"},    {"COM100", "/dev/COM100"},
      {"COMx", "/dev/COMx"},      {"ttyUSB0", "/dev/ttyUSB0"}, {"/dev/pts/7", "/dev/pts/7"},
      {"./port", "./port"},
  };
  for (const auto& c : cases) EXPECT_EQ(SerialLink::DevicePath(c.name), c.path) << c.name;
}

TEST_F(SerialLinkTest, OpenTwiceCloseTwiceThenReopenStillReceives) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  EXPECT_EQ(link.Open(pty.Path(), 4800).error, OpenError::kAlreadyOpen);
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(link.Rate(), 9600);  // the refused second open changed nothing

  link.Close();  // the receive thread is asleep in its wait here
  link.Close();
  EXPECT_FALSE(link.IsOpen());

  ASSERT_TRUE(link.Open(pty.Path(), 19200).Opened());
  pty.Write("abc");
  ASSERT_TRUE(WaitUntil([&] { return rx.Count() == 3; }));
  EXPECT_EQ(Take(rx), "abc");
  EXPECT_EQ(link.PortName(), pty.Path());
}

TEST_F(SerialLinkTest, BytesPassUnchangedBothWaysWithoutEcho) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  // End byte, line feed, XON/XOFF, interrupt, erase, EOF: all data in raw mode.
  const std::string bytes("~21\r\n\x11\x13\x03\x7f\x04\x00\xff", 12);
  EXPECT_EQ(Write(link, bytes), 12);
  EXPECT_EQ(pty.Read(bytes.size()), bytes);

  pty.Write(bytes);
  ASSERT_TRUE(WaitUntil([&] { return rx.Count() == 12; }));
  EXPECT_EQ(Take(rx), bytes);
  EXPECT_EQ(pty.ReadAvailable(), "");  // nothing echoed back to the device
}

TEST_F(SerialLinkTest, BurstLargerThanOneReadArrivesInOrder) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  std::string burst;
  for (int i = 0; i < 180; ++i) burst.push_back(static_cast<char>('A' + i % 26));
  pty.Write(burst);
  ASSERT_TRUE(WaitUntil([&] { return rx.Count() == 180; }));
  EXPECT_EQ(Take(rx), burst);
}

// The receive thread sleeps through the rest of a frame under way, for as
// long as its header (or before it, the shortest frame) says it takes:
// whatever the pieces and the length, the frame is held whole, in order,
// and nothing after it is lost.
TEST_F(SerialLinkTest, AnswersArrivingInPiecesAreHeldWholeWhateverTheirLength) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  const std::string request = "~210160420000FDB0\r";
  const std::vector<std::vector<std::string>> answers = {
      {"~", "21016000400C", "00FD0226", "FFDDFAD7\r"},  // 30 characters
      {"~2", "1016000400C00FD0226FFDDFAD7\r"},           // the same length again
      {"~21016", "0000000FDB0\r"},                      // shorter than last time
      {"~", "2101600", "0F01000FD0226FFDD0000FAD7\r"},  // longer than last time
      {"~2101", "6000", "400C00FD0226FFDDFAD7\rab"},    // and something after it
  };
  for (const auto& pieces : answers) {
    std::string whole;
    for (const auto& piece : pieces) whole += piece;
    SCOPED_TRACE(whole);
    ASSERT_EQ(Write(link, request), static_cast<int>(request.size()));
    ASSERT_EQ(pty.ReadFrame(), request);
    // Each piece read before the next is written: every piece its own read.
    size_t sent = 0;
    for (const auto& piece : pieces) {
      pty.Write(piece);
      sent += piece.size();
      ASSERT_TRUE(WaitUntil([&] { return rx.Count() == static_cast<int32_t>(sent); }));
    }
    EXPECT_TRUE(rx.StillToCome(&FrameCharsToGo) == 0);
    EXPECT_EQ(Take(rx), whole);
  }
}

TEST_F(SerialLinkTest, WriteWhileClosedWritesNothing) {
  EXPECT_EQ(Write(link, "~x\r"), 0);
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  link.Close();
  EXPECT_EQ(Write(link, "~x\r"), 0);
  EXPECT_EQ(pty.ReadAvailable(), "");
}

TEST_F(SerialLinkTest, SecondOpenOfTheSamePortFailsUntilTheFirstCloses) {
  RxRingBuffer otherRx;
  SerialLink other(otherRx);
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  const OpenResult busy = other.Open(pty.Path(), 9600);
  EXPECT_EQ(busy.error, OpenError::kBusy);
  EXPECT_NE(busy.reason.find(pty.Path()), std::string::npos);
  EXPECT_FALSE(other.IsOpen());

  link.Close();
  EXPECT_TRUE(other.Open(pty.Path(), 9600).Opened());
}

TEST_F(SerialLinkTest, FarEndHangUpEndsTheReceiverAndLaterWritesFail) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  pty.Write("ab");
  ASSERT_TRUE(WaitUntil([&] { return rx.Count() == 2; }));
  pty.CloseMaster();
  // Ended, not spinning on the hang-up that poll() keeps reporting.
  ASSERT_TRUE(WaitUntil([&] { return link.ReceiverEnded(); }));
  EXPECT_TRUE(link.IsOpen());  // open without a reader until closed
  EXPECT_EQ(Write(link, "~x\r"), 0);
  EXPECT_EQ(Take(rx), "ab");
  link.Close();
  EXPECT_FALSE(link.IsOpen());
}

TEST_F(SerialLinkTest, NonPositiveRatesAreRefusedAndKept) {
  for (int rate : {0, -1, -9600}) {
    EXPECT_EQ(link.Open(pty.Path(), rate).error, OpenError::kBadRate) << rate;
    EXPECT_EQ(link.Rate(), rate);
    EXPECT_FALSE(link.IsOpen());
  }
  // The refused opens released the port and its lock.
  EXPECT_TRUE(link.Open(pty.Path(), 9600).Opened());
}

TEST_F(SerialLinkTest, StandardAndArbitraryRatesAreUsedUnchanged) {
  for (int rate : {1200, 19200, 115200, 250000, 31250}) {
    const OpenResult opened = link.Open(pty.Path(), rate);
    ASSERT_TRUE(opened.Opened()) << rate << ": " << opened.reason;
    EXPECT_EQ(link.Rate(), rate);
    link.Close();
  }
}

TEST(SerialLinkOpen, MissingPortsAndNonTerminalsAreNamedInTheReason) {
  RxRingBuffer rx;
  SerialLink link(rx);
  const struct {
    const char* name;
    OpenError error;
  } cases[] = {
      {"/dev/zelvan-no-such-port", OpenError::kNoSuchPort},
      {"zelvan-no-such-port", OpenError::kNoSuchPort},
      {"", OpenError::kNoSuchPort},
      {"/dev/null", OpenError::kNotATerminal},
  };
  for (const auto& c : cases) {
    const OpenResult failed = link.Open(c.name, 9600);
    EXPECT_EQ(failed.error, c.error) << c.name;
    EXPECT_FALSE(failed.reason.empty()) << c.name;
    EXPECT_EQ(link.PortName(), c.name);
    EXPECT_FALSE(link.IsOpen());
  }
  EXPECT_NE(link.Open("/dev/zelvan-no-such-port", 9600).reason.find("No such file or directory"),
            std::string::npos);
}

TEST_F(SerialLinkTest, FailedOpenOfAMissingPortKeepsTheRateInUse) {
  // A poll thread still cycling on a closed port waits by this rate.
  ASSERT_TRUE(link.Open(pty.Path(), 1200).Opened());
  link.Close();
  EXPECT_FALSE(link.Open("/dev/zelvan-no-such-port", 19200).Opened());
  EXPECT_EQ(link.Rate(), 1200);
}

TEST_F(SerialLinkTest, HangUpIsReportedOnceAndCloseIsNot) {
  std::atomic<int> lost{0};
  link.SetLostHandler([&] { ++lost; });
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  link.Close();  // the user's close: no report
  EXPECT_EQ(lost.load(), 0);
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  pty.CloseMaster();
  ASSERT_TRUE(WaitUntil([&] { return lost.load() == 1; }));
  link.Close();
  EXPECT_EQ(lost.load(), 1);
}

// Fast mode: the thread waiting for an answer reads the line itself. It
// sleeps through the time the frame under way still needs; whatever the
// pieces, the wait ends with the frame held whole and nothing lost. The
// first answer comes in pieces, so the later waits begin with a timed
// sleep, as on a real line; the last comes whole, as a USB device sends.
TEST_F(SerialLinkTest, AReadingWaitHoldsEachAnswerWholeHoweverItArrives) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  link.ReadWhileWaiting(true);
  const std::vector<std::vector<std::string>> answers = {
      {"~", "21016000400C", "00FD0226", "FFDDFAD7\r"},
      {"~2", "1016000400C00FD0226FFDDFAD7\r"},
      {"~21016", "0000000FDB0\r"},                      // shorter than the one before
      {"\x01\x02zz", "~2101600", "0F01000FD0226FFDD0000FAD7\r"},  // noise first
      {"~2101", "6000", "400C00FD0226FFDDFAD7\rab"},    // and something after it
      {"~21016000400C00FD0226FFDDFAD7\r"},
  };
  for (const auto& pieces : answers) {
    std::string whole;
    for (const auto& piece : pieces) whole += piece;
    SCOPED_TRACE(whole);
    // Each piece but the last read by the wait before the next is written.
    std::thread unit([&] {
      size_t sent = 0;
      for (size_t i = 0; i < pieces.size(); ++i) {
        pty.Write(pieces[i]);
        sent += pieces[i].size();
        if (i + 1 < pieces.size()) EXPECT_TRUE(WaitUntil([&] { return rx.Count() == static_cast<int32_t>(sent); }));
      }
    });
    EXPECT_TRUE(link.WaitFor(&FrameCharsToGo, In(5000)));
    unit.join();
    link.TakeArrived();  // what came after the frame
    EXPECT_EQ(Take(rx), whole);
  }
}

TEST_F(SerialLinkTest, AReadingWaitEndsAtItsDeadlineACancelOrAnInterrupt) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  link.ReadWhileWaiting(true);
  pty.Write("~2101");  // begun, never ended
  EXPECT_FALSE(link.WaitFor(&FrameCharsToGo, In(30)));
  EXPECT_EQ(rx.Count(), 5);  // what came is held

  const int cancel = ::eventfd(1, EFD_CLOEXEC);  // readable from the start
  ASSERT_GE(cancel, 0);
  EXPECT_FALSE(link.WaitFor(&FrameCharsToGo, In(3600 * 1000), cancel));
  ::close(cancel);

  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    link.Interrupt();
  });
  EXPECT_FALSE(link.WaitFor(&FrameCharsToGo, In(3600 * 1000)));
  stopper.join();
  EXPECT_FALSE(link.WaitFor(&FrameCharsToGo, In(3600 * 1000)));  // it holds for the waits after it

  // Until the port is opened again: then a frame ends the wait.
  link.Close();
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  std::thread unit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pty.Write("~210160000000FDB6\r");
  });
  EXPECT_TRUE(link.WaitFor(&FrameCharsToGo, In(5000)));
  unit.join();
}

// The quiet-line guard's wait: the first byte ends it, whether or not it
// begins a frame; so do its deadline, a cancel and an interrupt.
TEST_F(SerialLinkTest, AReadingWaitForBytesEndsAtTheFirstByteOrAsAFrameWaitDoes) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  for (const bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "reading wait" : "receive thread");
    link.ReadWhileWaiting(reading);
    EXPECT_FALSE(link.WaitForBytes(In(30)));
    std::thread unit([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pty.Write("0D");  // the tail of a late answer
    });
    EXPECT_TRUE(link.WaitForBytes(In(5000)));
    unit.join();
    ASSERT_TRUE(WaitUntil([&] { return rx.Count() == 2; }));
    EXPECT_EQ(Take(rx), "0D");
  }
  link.ReadWhileWaiting(true);
  const int cancel = ::eventfd(1, EFD_CLOEXEC);
  ASSERT_GE(cancel, 0);
  EXPECT_FALSE(link.WaitForBytes(In(3600 * 1000), cancel));
  ::close(cancel);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    link.Interrupt();
  });
  EXPECT_FALSE(link.WaitForBytes(In(3600 * 1000)));
  stopper.join();
}

// Between waits the bytes wait in the port for the reader; TakeArrived
// takes them, and turning fast mode off hands reading back to the receive
// thread, which takes what waited.
TEST_F(SerialLinkTest, BytesBetweenReadingWaitsWaitForTheReader) {
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  link.ReadWhileWaiting(true);
  pty.Write("ab");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(rx.Count(), 0);
  link.TakeArrived();
  EXPECT_EQ(Take(rx), "ab");

  pty.Write("cd");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  link.ReadWhileWaiting(false);
  ASSERT_TRUE(WaitUntil([&] { return rx.Count() == 2; }));
  EXPECT_EQ(Take(rx), "cd");
  pty.Write("ef");
  ASSERT_TRUE(WaitUntil([&] { return rx.Count() == 2; }));
  EXPECT_EQ(Take(rx), "ef");
}

TEST_F(SerialLinkTest, AHangUpEndsAReadingWaitAndIsReportedOnce) {
  std::atomic<int> lost{0};
  link.SetLostHandler([&] { ++lost; });
  ASSERT_TRUE(link.Open(pty.Path(), 9600).Opened());
  link.ReadWhileWaiting(true);
  std::thread unit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pty.Write("~21");
    // A hang-up drops what the port still holds: the wait has read it first.
    EXPECT_TRUE(WaitUntil([&] { return rx.Count() == 3; }));
    pty.CloseMaster();
  });
  EXPECT_FALSE(link.WaitFor(&FrameCharsToGo, In(3600 * 1000)));
  unit.join();
  EXPECT_TRUE(link.Lost());  // at once, for the transaction that asks next
  ASSERT_TRUE(WaitUntil([&] { return lost.load() == 1; }));
  EXPECT_EQ(Take(rx), "~21");
  link.Close();
  EXPECT_EQ(lost.load(), 1);
}

}  // namespace
}  // namespace zelvan
