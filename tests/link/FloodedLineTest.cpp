// A line that never stops writing (a jabbering transceiver, a wrong rate, a
// loop-back), on a pseudo-terminal and on a TCP socket, read by the receive
// thread (the fixed wait) or by the waiting thread (fast mode): every wait
// ends at its deadline and at a stop, what has come is taken, and the port
// closes. A call that never returned would be the fault: each runs under a
// guard that turns a hang into a failure.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/PtyPair.h"
#include "support/TcpServerEnd.h"
#include "link/serial/SerialLink.h"
#include "link/tcp/TcpLink.h"
#include "protocol/FrameEnd.h"

namespace zelvan {
namespace {

using Clock = std::chrono::steady_clock;
using test::WaitUntil;

// The far end's side: writes without pause on a thread of its own until
// told to stop or the line is gone. No 0x7E: nothing it writes is a frame.
class Jabber {
 public:
  explicit Jabber(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {
    ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
  }
  ~Jabber() {
    stop_ = true;
    thread_.join();
    ::fcntl(fd_, F_SETFL, flags_);
  }
  long long Written() const { return written_.load(); }

 private:
  void Run() {
    const std::string chunk(1024, '\x55');
    while (!stop_) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
      ssize_t n = ::send(fd_, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == ENOTSOCK) n = ::write(fd_, chunk.data(), chunk.size());
      if (n > 0) written_ += n;
      if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    }
  }
  int fd_;
  int flags_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> written_{0};
  std::thread thread_;
};

// Runs `call`; a call still running after 20 s has hung, which leaves
// nothing to join: the test program ends there, failed.
template <typename T>
T Ends(const char* what, std::function<T()> call) {
  auto done = std::async(std::launch::async, std::move(call));
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::fprintf(stderr, "%s never returned on a flooded line\n", what);
    std::fflush(stderr);
    std::_Exit(1);
  }
  return done.get();
}

Clock::time_point In(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// One kind of line with its far end, opened and flooding.
struct FloodedLine {
  virtual ~FloodedLine() = default;
  virtual DescriptorLink& Link() = 0;
  std::unique_ptr<Jabber> jabber;
};

// The far end stops writing before its descriptor closes: the jabber lives
// in the base, so it would otherwise outlive the members that own the fd.
struct FloodedPty final : FloodedLine {
  ~FloodedPty() override { jabber.reset(); }
  test::PtyPair pty;
  RxRingBuffer rx;
  SerialLink link{rx};
  bool Open() {
    link.ReadToward(&FrameCharsToGo);  // gathering the flood, as the console has it
    if (!pty.Ok() || !link.Open(pty.Path(), 9600).Opened()) return false;
    jabber = std::make_unique<Jabber>(pty.MasterFd());
    return true;
  }
  DescriptorLink& Link() override { return link; }
};

struct FloodedTcp final : FloodedLine {
  ~FloodedTcp() override { jabber.reset(); }
  test::TcpServerEnd server;
  RxRingBuffer rx;
  TcpLink link{rx};
  bool Open() {
    link.ReadToward(&FrameCharsToGo);
    if (!server.Ok() || !link.Open(server.Name("tcp"), 9600).Opened() || !server.Accept()) return false;
    jabber = std::make_unique<Jabber>(server.ClientFd());
    return true;
  }
  DescriptorLink& Link() override { return link; }
};

std::unique_ptr<FloodedLine> Open(const std::string& kind) {
  if (kind == "pty") {
    auto line = std::make_unique<FloodedPty>();
    return line->Open() ? std::move(line) : nullptr;
  }
  auto line = std::make_unique<FloodedTcp>();
  return line->Open() ? std::move(line) : nullptr;
}

TEST(FloodedLine, EveryWaitDrainAndCloseEndsAtItsDeadlineOrAStop) {
  for (const std::string kind : {"pty", "tcp"}) {
    for (const bool fast : {false, true}) {
      const std::string what = kind + (fast ? " fast" : " fixed");
      std::unique_ptr<FloodedLine> line = Open(kind);
      ASSERT_NE(line, nullptr) << what;
      DescriptorLink& link = line->Link();
      // Under way: the receive thread is reading (and gathering) the flood.
      ASSERT_TRUE(WaitUntil([&] { return link.Received().Count() > 0 && line->jabber->Written() > 4096; }))
          << what;
      link.ReadWhileWaiting(fast);
      // The waiter takes the read lock from a receive thread in mid-flood.
      Ends<bool>("TakeArrived", [&] { link.TakeArrived(); return true; });
      const Clock::time_point deadline = In(200);
      EXPECT_FALSE(Ends<bool>("WaitForFrame", [&] { return link.WaitFor(&FrameCharsToGo, deadline); })) << what;
      EXPECT_GE(Clock::now(), deadline) << what;
      EXPECT_TRUE(Ends<bool>("WaitForBytes", [&] { return link.WaitForBytes(In(200)); })) << what;
      // A stop, in fast mode: the reading wait for a frame that never
      // comes, an hour long. (The fixed wait sleeps on the line's clock,
      // not on the line.)
      if (fast) {
        std::thread stopper([&] { link.Interrupt(); });
        EXPECT_FALSE(Ends<bool>("WaitForFrame at a stop", [&] { return link.WaitFor(&FrameCharsToGo, In(3600 * 1000)); }))
            << what;
        stopper.join();
      }
      Ends<bool>("Close", [&] { link.Close(); return true; });
      EXPECT_FALSE(link.IsOpen()) << what;
      EXPECT_FALSE(link.Lost()) << what;  // closed by the console, not gone
    }
  }
}

}  // namespace
}  // namespace zelvan
