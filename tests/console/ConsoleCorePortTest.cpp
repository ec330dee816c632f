// The port's life through the console core over a line in memory: each
// change a record with the phase it leads to, in the worker's order, and
// the kind of link a name asks for.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "console/ConsoleCore.h"
#include "protocol/FrameCodec.h"
#include "support/FakeView.h"
#include "support/MemoryLink.h"

namespace zelvan {
namespace {

using test::FakeView;
using test::MemoryLink;
using Change = std::pair<PortChange, PortPhase>;

// The port records, from the worker, read by the test's thread.
class PortRecords final : public AttemptSubscriber {
 public:
  void OnAttempt(const AttemptRecord& /*record*/) override {}
  void OnPort(const PortEvent& event) override {
    std::lock_guard lock(mutex_);
    changes_.emplace_back(event.change, event.phase);
  }
  std::vector<Change> Changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Change> changes_;
};

std::string Answer() {
  const EncodedRequest frame = EncodeRequest(0x01, 0x00, nullptr, 0);
  return std::string(frame.chars.begin(), frame.chars.end());
}

struct Core {
  explicit Core(ConsoleCore::PortFactory ports = {}) {
    ConsoleCore::Options options = view.CoreOptions();
    options.ports = ports ? std::move(ports) : MemoryLink::Factory(&made);
    core = std::make_unique<ConsoleCore>(view, clock, options);
    core->Subscribe(records);
  }
  ~Core() { core->Unsubscribe(records); }
  FakeView view;
  FixedUtcClock clock{UtcTime{2012, 7, 9, 6, 3, 27}};
  MemoryLink* made = nullptr;
  PortRecords records;
  std::unique_ptr<ConsoleCore> core;
};

constexpr auto kOpening = Change{PortChange::kOpening, PortPhase::kOpening};
constexpr auto kOpened = Change{PortChange::kOpened, PortPhase::kOpen};

// Lost while reconnecting: away from the loss, let go and tried again
// (the failed tries are no changes), back and open; a close by hand after.
TEST(ConsoleCorePortTest, AReconnectedPortIsAwayFromItsLossUntilBackEachChangeARecord) {
  Core c;
  MemoryLink& line = *c.made;
  c.core->SetReconnect(true);
  ASSERT_EQ(c.core->OpenPort("mem0", 9600).error, OpenError::kNone);
  bool gone = false;
  line.answer = [&line, &gone](const std::string&) {
    if (!std::exchange(gone, true)) {  // the first request's answer, then gone for two tries
      line.refuse = 2;
      line.HangUp();
    }
    return Answer();
  };
  ASSERT_TRUE(c.core->StartPollingFor(1));
  c.core->WaitPollingFinished();
  c.core->Drain();
  EXPECT_EQ(c.core->PortNow().phase, PortPhase::kOpen);
  EXPECT_EQ(c.core->PortNow().openings, 2u);
  c.core->ClosePort();
  EXPECT_EQ(c.core->PortNow().phase, PortPhase::kClosed);
  EXPECT_EQ(c.records.Changes(), (std::vector<Change>{kOpening,
                                                      kOpened,
                                                      {PortChange::kLost, PortPhase::kAway},
                                                      {PortChange::kReleased, PortPhase::kAway},
                                                      {PortChange::kBack, PortPhase::kOpen},
                                                      {PortChange::kClosed, PortPhase::kClosed}}));
}

// Not reconnecting: lost, released when let go; reconnecting and given up
// (the tries turned off, or a close by hand): released.
TEST(ConsoleCorePortTest, ALostPortEndsReleasedWhetherLetGoOrItsTriesGivenUp) {
  for (const char* how : {"let go", "tries turned off", "closed by hand"}) {
    SCOPED_TRACE(how);
    const std::string way = how;
    Core c;
    MemoryLink& line = *c.made;
    c.core->SetReconnect(way != "let go");
    ASSERT_EQ(c.core->OpenPort("mem0", 9600).error, OpenError::kNone);
    line.refuse = 1 << 30;
    line.HangUp();
    ASSERT_FALSE(c.core->Submit(Command::Read(0x42)).Wait().Answered());
    c.core->Drain();
    const PortPhase lost = way == "let go" ? PortPhase::kLost : PortPhase::kAway;
    EXPECT_EQ(c.core->PortNow().phase, lost);
    if (way == "let go") {
      EXPECT_TRUE(c.core->CloseLostPort());
    } else if (way == "tries turned off") {
      c.core->SetReconnect(false);
      // A try under way as they were turned off queues one more behind
      // the drain below; that one finds them off and gives up.
      c.core->Drain();
    } else {
      c.core->ClosePort();
    }
    c.core->Drain();
    std::vector<Change> expected{kOpening, kOpened, {PortChange::kLost, lost}};
    if (way == "let go") {
      expected.push_back({PortChange::kReleased, PortPhase::kReleased});
    } else {
      expected.push_back({PortChange::kReleased, PortPhase::kAway});
      expected.push_back({PortChange::kGaveUp, PortPhase::kReleased});
    }
    EXPECT_EQ(c.records.Changes(), expected);
    EXPECT_FALSE(c.core->Away());
  }
}

// The link kind comes from the name: the same kind keeps its link (closed,
// with what it remembers), another kind gets a new one.
TEST(ConsoleCorePortTest, ANameOfAnotherKindGetsANewLinkAndTheSameKindKeepsIt) {
  std::vector<std::string> madeFor;
  Core c([&](const std::string& name, RxRingBuffer& rx) {
    madeFor.push_back(name);
    return std::make_unique<MemoryLink>(rx);
  });
  const struct {
    std::string name;
    size_t links;  // made so far, the first for no name
  } opens[] = {{"mem0", 1}, {"COM2", 1}, {"tcp://127.0.0.1:4001", 2}, {"socket://127.0.0.1:4001", 2},
               {"rfc2217://127.0.0.1:4001", 3}, {"/dev/ttyUSB0", 4}, {"tcp://[::1]:4001", 5}};
  for (const auto& open : opens) {
    SCOPED_TRACE(open.name);
    ASSERT_EQ(c.core->OpenPort(open.name, 9600).error, OpenError::kNone);
    EXPECT_EQ(madeFor.size(), open.links);
    c.core->ClosePort();
  }
  EXPECT_EQ(madeFor, (std::vector<std::string>{"", "tcp://127.0.0.1:4001", "rfc2217://127.0.0.1:4001",
                                               "/dev/ttyUSB0", "tcp://[::1]:4001"}));
  EXPECT_EQ(c.core->PortNow().openings, std::size(opens));
}

// A failed open is a change too, and leaves the port closed, not opening.
TEST(ConsoleCorePortTest, AFailedOpenEndsClosed) {
  Core c;
  c.made->refuse = 1;
  EXPECT_NE(c.core->OpenPort("mem0", 9600).error, OpenError::kNone);
  EXPECT_EQ(c.core->PortNow().phase, PortPhase::kClosed);
  EXPECT_EQ(c.core->PortNow().openings, 0u);
  EXPECT_EQ(c.records.Changes(),
            (std::vector<Change>{kOpening, {PortChange::kOpenFailed, PortPhase::kClosed}}));
}

}  // namespace
}  // namespace zelvan
