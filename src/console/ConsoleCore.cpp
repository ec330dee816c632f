#include "console/ConsoleCore.h"

#include <algorithm>
#include <array>
#include <utility>

#include "link/MakePortLink.h"
#include "link/ReadOnlyLink.h"
#include "protocol/FrameCodec.h"
#include "protocol/FrameEnd.h"
#include "transaction/HeardScanner.h"
#include "protocol/CommandSet.h"

namespace zelvan {

namespace {
// How often a port that went away is tried again.
constexpr int kReconnectMs = 1000;
}  // namespace

ConsoleCore::ConsoleCore(ConsoleView& view, const UtcClock& clock)
    : ConsoleCore(view, clock, Options{}) {}

std::unique_ptr<ConsoleIntents> ConsoleIntents::Make(ConsoleView& view, const UtcClock& clock,
                                                     LineClock* lineClock) {
  ConsoleCore::Options options;
  options.lineClock = lineClock;
  return std::make_unique<ConsoleCore>(view, clock, std::move(options));
}

ConsoleCore::ConsoleCore(ConsoleView& view, const UtcClock& clock, Options options)
    : clock_(clock),
      ports_(options.ports ? std::move(options.ports)
                           : PortFactory([](const std::string& name, RxRingBuffer& rx) { return MakePortLink(name, rx); })),
      lineClock_(options.lineClock != nullptr ? *options.lineClock : ownClock_),
      keeper_(stream_, clock),
      standard_(stream_, view, clock),
      protocol_(stream_, lineClock_, clock),
      rx_(RxRingBuffer::kStorage),
      heard_(stream_, clock),
      worker_(LineWorker::UnitStep([this](int unit, uint8_t cid2) { return PollStep(unit, cid2); }),
              std::move(options.threads)) {
  stream_.Subscribe(tap_);
  port_ = ports_(std::string(), rx_);
  portKind_ = PortName::KindOf(std::string());
  port_->SetLostHandler([this] { LineWentAway(); });
}

ConsoleCore::~ConsoleCore() {
  // The worker must be gone before any record is released; a wait under
  // way ends early and no further attempt is made.
  RequestStop();
  worker_.Stop();
  CurrentPort()->Close();
  for (ListenPort& extra : extraPorts_) extra.link->Close();
}

bool ConsoleCore::Post(LineWorker::Job job) { return worker_.Post(std::move(job)); }

void ConsoleCore::OnLine(const std::function<void()>& job) { worker_.Call(job); }

void ConsoleCore::RequestStop() {
  stop_.request_stop();
  const std::shared_ptr<PortLink> port = CurrentPort();
  port->Interrupt();
  port->CancelOpen();  // a connection under way to a device server
}

std::shared_ptr<PortLink> ConsoleCore::CurrentPort() const {
  std::lock_guard lock(portMutex_);
  return port_;
}

PortLink& ConsoleCore::Port() { return *CurrentPort(); }

bool ConsoleCore::PortOpen() const { return CurrentPort()->IsOpen(); }
bool ConsoleCore::LinkLost() const { return CurrentPort()->Lost(); }
int ConsoleCore::BaudRate() const { return CurrentPort()->Rate(); }

// --- port ---

// A name that asks for another kind of link gets a new one; the same kind
// keeps its link, closed, with what it remembers (the rate a poll on the
// closed port still waits by).
OpenResult ConsoleCore::OpenPort(const std::string& portName, int baudRate) {
  OpenResult result;
  OnLine([&] {
    // Stopped before the open began: nothing to connect to any more.
    if (stop_.stop_requested()) {
      result = {OpenError::kCancelled, "stopped before the port was opened"};
      return;
    }
    std::shared_ptr<PortLink> port = CurrentPort();
    const PortKind kind = PortName::KindOf(portName);
    // A listener's link is always made anew: the kind behind it may change.
    if (!port->IsOpen() && (listenOnly_.load() || kind != portKind_ || portReadOnly_)) {
      if (const auto* old = dynamic_cast<const ReadOnlyLink*>(port.get())) {
        refusedBefore_.fetch_add(old->RefusedWrites());
      }
      port = MakePort(portName, rx_);
      port->SetLostHandler([this] { LineWentAway(); });
      portKind_ = kind;
      portReadOnly_ = listenOnly_.load();
      std::lock_guard lock(portMutex_);
      port_ = port;
    }
    keeper_.Opening(portName, baudRate);
    result = port->Open(portName, baudRate);
    if (!result.Opened()) {
      keeper_.OpenFailed(portName);
      return;
    }
    keeper_.Opened(port->PortName(), port->Rate());
  });
  return result;
}

void ConsoleCore::ClosePort() {
  OnLine([&] {
    // Closed by hand while away: the tries end, and polling goes on as
    // after any close by hand.
    if (keeper_.GiveUp(PortPhase::kReleased)) worker_.HoldPolling(false);
    if (listening_.load()) EndListening();
    for (ListenPort& extra : extraPorts_) extra.link->Close();
    extraPorts_.clear();
    std::shared_ptr<PortLink> port = CurrentPort();
    if (!port->IsOpen()) return;
    port->Close();
    keeper_.Closed(port->PortName());
  });
}

bool ConsoleCore::CloseLostPort() {
  bool closed = false;
  OnLine([&] { closed = ReleaseLostPort(); });
  return closed;
}

bool ConsoleCore::ReleaseLostPort() {
  std::shared_ptr<PortLink> port = CurrentPort();
  if (!port->IsOpen() || !port->Lost()) return false;
  keeper_.Released(port->PortName());
  port->Close();
  return true;
}

// On the port's thread, which must not wait: the loss goes into the stream
// from the worker, after the job or poll step under way, and polling ends
// there, or, reconnecting, is held while the port is tried again.
void ConsoleCore::LineWentAway() {
  const PortKeeper::Loss loss = keeper_.Notice(CurrentPort()->PortName());
  if (keeper_.StopWhenLost() && !keeper_.Reconnect()) RequestStop();
  worker_.Post([this, loss] { StreamLoss(loss); });
}

// Once per opening, whichever noticed first: the port's thread (its post)
// or a transaction that met the loss (Transaction). In the stream before
// polling ends, so whoever waits for polling to end finds the loss told.
void ConsoleCore::StreamLoss(const PortKeeper::Loss& loss) {
  if (!keeper_.Claim(loss)) return;
  if (!keeper_.Reconnect()) {
    keeper_.Lost(loss, false);
    worker_.PausePolling();
    return;
  }
  worker_.HoldPolling(true);
  keeper_.Lost(loss, true);
  const std::shared_ptr<PortLink> port = CurrentPort();
  if (!ReleaseLostPort()) {  // closed or reopened meanwhile: nothing to wait for
    keeper_.GiveUp(port->IsOpen() ? PortPhase::kOpen : PortPhase::kClosed);
    worker_.HoldPolling(false);
    return;
  }
  worker_.Post([this] { TryAgain(); });
}

void ConsoleCore::TryAgain() {
  const std::stop_token stop = stop_.get_token();
  if (keeper_.Reconnect() && !stop.stop_requested()) {
    lineClock_.SleepUntil(lineClock_.After(kReconnectMs), stop);
  }
  if (!keeper_.Away()) return;  // closed by hand meanwhile
  std::shared_ptr<PortLink> port = CurrentPort();
  if (!keeper_.Reconnect() || stop.stop_requested() || port->IsOpen()) {
    // Given up, or opened by hand meanwhile: polling is the user's again.
    keeper_.GiveUp(port->IsOpen() ? PortPhase::kOpen : PortPhase::kReleased);
    if (port->IsOpen()) {
      worker_.HoldPolling(false);
    } else {
      worker_.PausePolling();
    }
    return;
  }
  const PortState away = keeper_.State();
  if (!port->Open(away.portName, away.rate).Opened()) {
    worker_.Post([this] { TryAgain(); });
    return;
  }
  keeper_.Back(port->PortName());
  worker_.HoldPolling(false);
}

// --- transactions ---

namespace {
bool Answered(const std::optional<TransactionOutcome>& outcome) { return outcome && outcome->Answered(); }
}  // namespace

std::optional<TransactionOutcome> ConsoleCore::Transaction(uint8_t cid2, int attempts, int waitMs,
                                                           std::optional<OwnAnswer> own,
                                                           std::optional<uint8_t> pollAddress) {
  const std::stop_token stop = stop_.get_token();
  // A listener never adds a byte to the line it hears.
  if (stop.stop_requested() || listenOnly_.load()) return std::nullopt;
  const int gap = gapMs_.load();
  if (std::exchange(ranOnce_, true) && gap > 0) {
    lineClock_.SleepUntil(lineClock_.After(gap), stop);
    if (stop.stop_requested()) return std::nullopt;
  }
  WaitPolicy policy;
  policy.waitMs = waitMs;
  policy.fast = fast_.load();
  policy.gapMs = gap;
  policy.attempts = attempts;
  policy.checkAddress = own.has_value() || checkAddress_.load() || pollAddresses_.size() > 1;
  policy.ownAnswers = own.has_value();
  const uint8_t address = own ? own->address : pollAddress ? *pollAddress : Address();
  std::shared_ptr<PortLink> port = CurrentPort();
  // Its own stop: the core's, or a cut.
  std::stop_source cut;
  const std::stop_callback follow(stop, [&cut] { cut.request_stop(); });
  {
    std::lock_guard lock(cutMutex_);
    cut_ = cut;
  }
  std::optional<TransactionOutcome> outcome =
      protocol_.Transact(*port, standard_.Records().MakeRequest(address, cid2), policy, cut.get_token());
  {
    std::lock_guard lock(cutMutex_);
    cut_ = std::stop_source(std::nostopstate);
  }
  if (!pollAddress) StreamLossMet();
  return outcome;
}

void ConsoleCore::CutTransaction() {
  std::lock_guard lock(cutMutex_);
  cut_.request_stop();  // its waits' callbacks interrupt the line
}

// A transaction may meet the loss before the port's thread has handed it
// on: it is told then, in order after what the line did.
void ConsoleCore::StreamLossMet() {
  const std::shared_ptr<PortLink> port = CurrentPort();
  if (port->IsOpen() && port->Lost()) StreamLoss(keeper_.Met(port->PortName()));
}

Reply ConsoleCore::Submit(Command command) {
  Reply reply = Reply::Pending();
  if (worker_.OnWorker()) {
    Carry(command, reply);
    return reply;
  }
  // A job the worker drops unrun (a stop, the console going) still ends
  // its reply, so whoever waits for it is not left waiting.
  const std::shared_ptr<void> dropped(nullptr, [reply](void*) { reply.Finish(ReplyEnd::kStopped); });
  if (!Post([this, command = std::move(command), reply, dropped] { Carry(command, reply); })) {
    reply.Finish(ReplyEnd::kNotSent);
  }
  return reply;
}

void ConsoleCore::Carry(const Command& command, const Reply& reply) {
  if (!reply.Begin()) {
    reply.Finish(ReplyEnd::kStopped);
    return;
  }
  // The values go with their transaction, so a write queued behind another
  // sends its own.
  if (command.HasValues()) EditRecords([&command](DeviceRecords& r) { command.Apply(r); });
  ReplyEnd end = command.Codes().empty() ? ReplyEnd::kNotSent : ReplyEnd::kAnswered;
  tap_.reply = &reply;
  for (const uint8_t cid2 : command.Codes()) {
    const std::optional<OwnAnswer> own =
        command.OwnAddress() ? std::optional<OwnAnswer>(OwnAnswer{*command.OwnAddress()}) : std::nullopt;
    const std::optional<TransactionOutcome> outcome = Transaction(cid2, command.Attempts(), command.WaitMs(), own);
    reply.SetOutcome(outcome);
    if (Answered(outcome)) continue;
    end = !outcome || outcome->end == TransactionEnd::kStopped ? ReplyEnd::kStopped : ReplyEnd::kFailed;
    break;
  }
  tap_.reply = nullptr;
  reply.Finish(end, LinkLost(), command.KeepsRecords() ? std::optional<DeviceRecords>(Snapshot()) : std::nullopt);
}

void ConsoleCore::ClearStats() { stream_.OnStatsCleared(clock_.NowMs()); }

void ConsoleCore::SetFastMode(bool on) {
  fast_.store(on);
  CurrentPort()->ReadWhileWaiting(on);
}

// --- writes for the sub-windows ---

void ConsoleCore::EditSettings(const std::function<void(SettingValues&)>& edit) {
  EditRecords([&edit](DeviceRecords& r) { edit(r.settings); });
}

// --- polling ---

bool ConsoleCore::StartPolling() { return worker_.StartPolling(-1); }

bool ConsoleCore::StartPollingFor(int cycles) { return worker_.StartPolling(cycles); }

void ConsoleCore::PausePolling() { worker_.PausePolling(); }

void ConsoleCore::SetPollAddresses(std::vector<uint8_t> addresses) {
  OnLine([&] {
    pollAddresses_ = std::move(addresses);
    worker_.SetUnits(static_cast<int>(std::max<size_t>(pollAddresses_.size(), 1)));
  });
}

bool ConsoleCore::PollStep(int unit, uint8_t cid2) {
  if (stop_.stop_requested()) {
    worker_.PausePolling();
    return true;
  }
  if (listening_.load()) {
    ListenSlice();
    return true;
  }
  const uint8_t address =
      pollAddresses_.empty() ? Address() : pollAddresses_[static_cast<size_t>(unit) % pollAddresses_.size()];
  const std::optional<TransactionOutcome> outcome = Transaction(cid2, kMaxAttempts, 0, std::nullopt, address);
  if (!outcome) {
    worker_.PausePolling();  // the pause before it was cut short: nothing sent
    return true;
  }
  // A step on a line that went away sent nothing: no failure of the unit's.
  // Counted before a loss the step met may end polling, so whoever waits
  // for polling to end finds it.
  if (!outcome->Answered() && outcome->attempts > 0) ++pollFailures_;
  StreamLossMet();
  return pollAddresses_.size() <= 1 || outcome->Answered() || outcome->attempts == 0;
}

void ConsoleCore::StopPolling() {
  worker_.PausePolling();
  worker_.RestartCycle();
}

}  // namespace zelvan

// --- listening ---

namespace zelvan {

namespace {
// How long a listening step waits for the line before the worker takes
// its queued jobs: short enough for a close or a press to feel at once.
constexpr int kListenSliceMs = 50;
// Two directions: the wait watches the first only, so the second is read
// this often, its bytes stamped no later than this after they came.
constexpr int kTwoWaySliceMs = 5;
}  // namespace

std::unique_ptr<PortLink> ConsoleCore::MakePort(const std::string& portName, RxRingBuffer& rx) {
  std::unique_ptr<PortLink> link = ports_(portName, rx);
  link->ReadToward(&FrameCharsToGo);  // the answers and what is heard are frames
  if (!listenOnly_.load()) return link;
  return std::make_unique<ReadOnlyLink>(std::move(link));
}

int ConsoleCore::RefusedWrites() const {
  int refused = refusedBefore_.load();
  if (const auto* link = dynamic_cast<const ReadOnlyLink*>(CurrentPort().get())) refused += link->RefusedWrites();
  return refused;
}

OpenResult ConsoleCore::AddListenPort(const std::string& portName, int baudRate) {
  OpenResult result{OpenError::kCancelled, "not listening only"};
  OnLine([&] {
    if (!listenOnly_.load() || stop_.stop_requested()) return;
    ListenPort extra;
    extra.rx = std::make_unique<RxRingBuffer>(RxRingBuffer::kStorage);
    extra.link = MakePort(portName, *extra.rx);
    result = extra.link->Open(portName, baudRate);
    if (!result.Opened()) return;
    // Read by the listener itself at each slice (see ListenSlice).
    extra.link->ReadWhileWaiting(true);
    extra.link->KeepEveryByte(true);
    extraPorts_.push_back(std::move(extra));
  });
  return result;
}

bool ConsoleCore::StartListening() {
  if (!listenOnly_.load()) return false;
  bool started = false;
  OnLine([&] {
    const std::shared_ptr<PortLink> port = CurrentPort();
    if (!port->IsOpen() || stop_.stop_requested()) return;
    // Read by the listener itself as it waits: nothing waits in a buffer
    // it may outrun, and bytes are stamped as they are read, not after a
    // receive thread has gathered a frame's worth.
    port->ReadWhileWaiting(true);
    port->KeepEveryByte(true);
    if (!heard_.Active()) heard_.Begin(WaitTimeMs(port->Rate()));
    listening_.store(true);
    started = true;
  });
  return started && worker_.StartPolling(-1);
}

void ConsoleCore::StopListening() {
  OnLine([this] { EndListening(); });
}

void ConsoleCore::EndListening() {
  worker_.PausePolling();
  if (heard_.Active()) {
    // What came before the end still counts: up to 12.8 kB more of it.
    constexpr int kLastRounds = 64;
    heard_.Take(HeardLinks(), kLastRounds);
    heard_.Finish();
  }
  CurrentPort()->KeepEveryByte(false);
  listening_.store(false);
}

std::vector<Link*> ConsoleCore::HeardLinks() {
  std::vector<Link*> links;
  const std::shared_ptr<PortLink> port = CurrentPort();
  if (port->IsOpen()) links.push_back(port.get());
  for (ListenPort& extra : extraPorts_) {
    if (extra.link->IsOpen()) links.push_back(extra.link.get());
  }
  return links;
}

void ConsoleCore::ListenSlice() {
  const std::stop_token stop = stop_.get_token();
  const std::shared_ptr<PortLink> port = CurrentPort();
  if (!port->IsOpen() || port->Lost()) {
    // Nothing to hear until the port is back (or listening ends).
    lineClock_.SleepUntil(lineClock_.After(kListenSliceMs), stop);
    return;
  }
  lineClock_.WaitForBytes(*port, lineClock_.After(extraPorts_.empty() ? kListenSliceMs : kTwoWaySliceMs), stop);
  heard_.Take(HeardLinks());
}

int ConsoleCore::SearchRate(const std::string& portName, const std::vector<int>& rates, int msEach) {
  int found = 0;
  OnLine([&] {
    const std::stop_token stop = stop_.get_token();
    RxRingBuffer rx(RxRingBuffer::kStorage);
    for (const int rate : rates) {
      if (stop.stop_requested()) return;
      ReadOnlyLink probe(ports_(portName, rx));
      if (!probe.Open(portName, rate).Opened()) {
        found = -1;  // the open's own words are its caller's to find
        return;
      }
      probe.ReadWhileWaiting(true);
      const auto [valid, invalid] = CountFrames(probe, msEach, stop);
      probe.Close();
      if (valid >= 2 && valid > invalid) {
        found = rate;
        return;
      }
    }
  });
  return found;
}

// Enough whole frames to tell: two valid ones, or a good number of either.
std::pair<int, int> ConsoleCore::CountFrames(PortLink& port, int ms, const std::stop_token& stop) {
  constexpr int kEnough = 4;
  HeardScanner scanner;
  std::vector<HeardFrameBytes> frames;
  std::array<uint8_t, RxRingBuffer::kStorage> bytes{};
  int valid = 0;
  int invalid = 0;
  const LineClock::TimePoint end = lineClock_.After(ms);
  while (!stop.stop_requested() && lineClock_.Now() < end && valid < kEnough && valid + invalid < 3 * kEnough) {
    lineClock_.WaitForBytes(port, end, stop);
    port.TakeArrived();
    frames.clear();
    for (int32_t n; (n = port.Received().Read(bytes.data(), static_cast<int32_t>(bytes.size()))) > 0;) {
      scanner.Push(bytes.data(), nullptr, n, frames);
    }
    for (const HeardFrameBytes& f : frames) {
      if (f.chars.empty()) continue;
      const int length = static_cast<int>(f.chars.size());
      const FrameCheck check = CarriesCommand(f.chars.data(), length) ? CheckRequestFrame(f.chars.data(), length)
                                                                        : CheckFrame(f.chars.data(), length);
      // A unit's error code (RTN) still came in one whole frame.
      const bool whole = check.result == ParseResult::kOk || check.result == ParseResult::kBadReturnCode;
      (whole ? valid : invalid) += 1;
    }
    if (port.Lost()) break;
  }
  return {valid, invalid};
}

}  // namespace zelvan
