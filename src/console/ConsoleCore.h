// Everything a connection to the device needs, without windows: the port,
// the line worker that runs every transaction, the transaction itself, and
// the one ordered stream of records that the standard subscribers (records,
// traffic log, snapshot, statistics, trends, alarms, recording) and any
// other listener derive what they show from. The window and the
// command-line console each own one.
//
// The threads and who may wait for whom are described once, in
// docs/design.md ("Threads"). In short: the line worker runs every job and
// transaction in order; records go round the subscribers on the thread that
// made them; calls marked below as waiting for their job are for the CLI and
// tests, never for a window's thread, which posts instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "console/Command.h"
#include "console/ConsoleIntents.h"
#include "console/ConsoleView.h"
#include "console/HeardLine.h"
#include "console/LineWorker.h"
#include "console/StandardSubscribers.h"
#include "console/UnitAccess.h"
#include "console/PortKeeper.h"
#include "console/PortOpenResult.h"
#include "console/PortState.h"
#include "console/Reply.h"
#include "link/PortName.h"
#include "link/PortLink.h"
#include "link/RxRingBuffer.h"
#include "protocol/DeviceRecords.h"
#include "transaction/AttemptSubscriber.h"
#include "transaction/CommProtocol.h"
#include "transaction/LineClock.h"
#include "transaction/RecordStream.h"
#include "util/UtcClock.h"

namespace zelvan {

class ConsoleCore : public ConsoleIntents {
 public:
  using PortFactory = std::function<std::unique_ptr<PortLink>(const std::string& portName, RxRingBuffer& rx)>;
  struct Options {
    // Makes the line worker's thread (tests give one that fails).
    LineWorker::ThreadFactory threads;
    // Makes the link a port name asks for; by default MakePortLink.
    PortFactory ports;
    // The transactions' clock and waits; by default the steady clock.
    LineClock* lineClock = nullptr;
  };

  ConsoleCore(ConsoleView& view, const UtcClock& clock);
  ConsoleCore(ConsoleView& view, const UtcClock& clock, Options options);
  ConsoleCore(const ConsoleCore&) = delete;
  ConsoleCore& operator=(const ConsoleCore&) = delete;
  ~ConsoleCore() override;  // ends the transaction under way at its boundary, closes the port

  // --- the line worker: jobs run there one at a time, in order ---
  // Returns at once; false when the worker has no thread (nothing runs).
  bool Post(LineWorker::Job job) override;
  // Blocks until every job posted so far, and the poll transaction under
  // way, have run (tests, shutdown).
  void Drain() { worker_.Drain(); }
  // From any thread, at once: the wait under way ends, the transaction
  // under way makes no further attempt, an open under way gives up (a
  // network connection), polling ends at its next step, and
  // a pause between transactions sends nothing after it. For good: the
  // console is being closed or its run has ended.
  void RequestStop() override;
  // On: the line's loss is a stop too (a script's run ends with its port).
  void StopWhenLinkLost(bool on) { keeper_.SetStopWhenLost(on); }
  // On: a port that goes away by itself is let go (the fail record's
  // Lost line) and opened again by the same name and rate every second
  // until it opens (its Back line). Meanwhile polling keeps its place and
  // its cycles, the records and figures stay, and nothing is sent or
  // counted. Turned off while the port is away, the tries end and polling
  // with them. A stop ends the tries too; so does ClosePort(), after which
  // polling goes on as after any close by hand.
  void SetReconnect(bool on) override { keeper_.SetReconnect(on); }
  // True from the loss until the port is back (or the tries end).
  bool Away() const override { return keeper_.Away(); }
  // Where the port's life stands, from any thread (its changes are records
  // in the stream too).
  PortState PortNow() const override { return keeper_.State(); }

  // The calls below run on the line worker. Called from elsewhere they
  // queue there and wait for their turn and end: for the command-line
  // console and tests, never for a window's thread (it posts instead).

  // --- port ---
  // Opens `portName` at `baudRate` with the link its name asks for; what
  // the open did, with the system's reason when it failed.
  OpenResult OpenPort(const std::string& portName, int baudRate) override;
  void ClosePort() override;
  // From any thread: the transaction under way ends now, as at a stop,
  // and polling goes on. For a close that may not wait for it (on a line
  // that never goes quiet): the port's reading waits stay cut until it is
  // opened again.
  void CutTransaction() override;
  // The line went away by itself and the port is still open: closes it,
  // with one line in the fail record naming the port and when it went.
  // False when there was nothing to let go (closed or reopened meanwhile).
  bool CloseLostPort() override;
  bool PortOpen() const override;
  // True once the line went away by itself; stays true after the port is
  // closed, until it is opened again.
  bool LinkLost() const override;
  int BaudRate() const;
  // The link transactions go over (tests, benchmarks).
  PortLink& Port();
  std::string OpenPortName() const override { return CurrentPort()->PortName(); }
  RxRingBuffer& RxBuffer() { return rx_; }

  // --- listening to a line another master drives ---
  // On: ports open read-only (ReadOnlyLink) from the next open on, and no
  // transaction is sent, whoever asks; the records come from what is heard.
  void SetListenOnly(bool on) override { listenOnly_.store(on); }
  bool ListenOnly() const { return listenOnly_.load(); }
  // The open port, and any added with AddListenPort, are listened to on
  // the worker between queued jobs until StopListening, a close or a stop.
  // False when not listen-only or the worker has no thread.
  bool StartListening() override;
  // Settles what is open (a request within its wait counts as stopped) and
  // listens no more; waits for the worker.
  void StopListening();
  bool Listening() const { return listening_.load(); }
  // A second direction of the same line (an RS-232 tap: one adapter for
  // each), read-only, heard with the port; closed with it.
  OpenResult AddListenPort(const std::string& portName, int baudRate);
  // The first of `rates` at which `portName` brings whole frames whose
  // checksums are valid, each rate heard for at most `msEach` (a stop ends
  // the search); 0 when none did, -1 when the port would not open.
  // Nothing goes into the stream.
  int SearchRate(const std::string& portName, const std::vector<int>& rates, int msEach);
  uint64_t BytesHeard() const { return heard_.BytesHeard(); }
  // Writes the read-only links refused (none is ever asked for: tests).
  int RefusedWrites() const;

  // --- transactions ---
  // The address every request goes to from now on (the address box).
  void SetAddress(uint8_t address) override { address_.store(address); }
  uint8_t Address() const { return address_.load(); }
  // A request, from any thread: queued behind those before it and carried
  // out on the line worker (at once when asked there); its reply is handed
  // out at once and finished there. A stop keeps it from being sent.
  Reply Submit(Command command) override;
  // From any thread, at once: the counts are zeroed and shown as such, in
  // order with the records before and after.
  void ClearStats() override;
  const UtcClock& Clock() const { return clock_; }

  // --- polling, on the worker between queued jobs ---
  // Goes on after the last code sent; false (and not polling) when the
  // worker has no thread.
  bool StartPolling() override;
  void PausePolling() override;
  bool PollingActive() const override { return worker_.Polling(); }
  // Polling that turns itself off after `cycles` whole cycles.
  bool StartPollingFor(int cycles);
  // Ends polling at the next transaction boundary; a later start begins
  // the cycle again.
  void StopPolling() override;
  // Blocks until polling is off (its cycles done, paused or stopped).
  void WaitPollingFinished() { worker_.WaitPollingOff(); }
  // A pause before each transaction but the console's first (a unit on a
  // shared line may need a moment after its answer); fast mode's
  // quiet-line guard is longer by as much.
  void SetPollGap(int ms) { gapMs_.store(ms); }
  // The units polling reads, each in turn every cycle (a line with several
  // units); empty: the address box's alone. With several, an answer counts
  // only from the unit asked, and a unit that leaves a read unanswered is
  // passed over for the rest of that cycle, so a silent unit costs the
  // others one read's waits a cycle. The next start begins the cycle again.
  void SetPollAddresses(std::vector<uint8_t> addresses);
  // Poll transactions that went unanswered.
  int PollFailures() const { return pollFailures_.load(); }

  // --- the record stream, after the standard subscribers; each
  // subscriber returns at once and never waits for the user interface ---
  void Subscribe(AttemptSubscriber& subscriber) { stream_.Subscribe(subscriber); }
  void Unsubscribe(AttemptSubscriber& subscriber) { stream_.Unsubscribe(subscriber); }
  StandardSubscribers& Insights() override { return standard_; }
  ConsoleCore& Core() override { return *this; }
  // Fast mode: each attempt's wait ends at the first whole frame; taken
  // from the next attempt on.
  void SetFastMode(bool on) override;
  bool FastModeOn() const { return fast_.load(); }
  // On: an answer counts only when its ADR is the address asked (a scan).
  void CheckAnswerAddress(bool on) { checkAddress_.store(on); }

  // --- records: copies for readers, edits for the windows' writers ---
  DeviceRecords Snapshot() const override { return standard_.Records().Snapshot(); }
  void EditRecords(const std::function<void(DeviceRecords&)>& edit) { standard_.Records().Edit(edit); }
  CommStats StatsSnapshot() const { return standard_.Snapshot().Stats(); }

  // --- UnitAccess ---
  UtcTime Now() const override { return clock_.Now(); }
  void EditSettings(const std::function<void(SettingValues&)>& edit) override;

 private:
  // Runs `job` on the worker and waits for it; at once when already there.
  void OnLine(const std::function<void()>& job);
  // On the worker: `command`'s transactions in turn, into `reply`.
  void Carry(const Command& command, const Reply& reply);
  // Hands each attempt's record to the reply under way.
  struct ReplyTap final : AttemptSubscriber {
    const Reply* reply = nullptr;  // line worker only
    void OnAttempt(const AttemptRecord& record) override {
      if (reply != nullptr) reply->AddAttempt(record);
    }
  };
  // A plan's say over a transaction: its unit, and its own answer only.
  struct OwnAnswer {
    uint8_t address = 0;
  };
  // On the worker: the pause after an earlier transaction, then one
  // transaction of `cid2`; none (nothing sent) once a stop has come. A poll
  // step tells a loss it met itself, once it has counted the step.
  std::optional<TransactionOutcome> Transaction(uint8_t cid2, int attempts, int waitMs = 0,
                                                std::optional<OwnAnswer> own = std::nullopt,
                                                std::optional<uint8_t> pollAddress = std::nullopt);
  void StreamLossMet();
  // One poll transaction for the `unit`-th poll address; a stop turns
  // polling off instead. False passes over the rest of the unit's reads.
  bool PollStep(int unit, uint8_t cid2);
  // While listening, in place of a poll step: what came within a slice.
  void ListenSlice();
  // On the worker: the links heard, the port first.
  std::vector<Link*> HeardLinks();
  void EndListening();
  std::unique_ptr<PortLink> MakePort(const std::string& portName, RxRingBuffer& rx);
  // Frames with valid fields heard within `ms`: (valid, invalid).
  std::pair<int, int> CountFrames(PortLink& port, int ms, const std::stop_token& stop);
  // The port's thread: the line went away.
  void LineWentAway();
  // On the worker: the lost port closed with its Lost line; false when
  // there was nothing to let go (closed or reopened meanwhile).
  bool ReleaseLostPort();
  // On the worker: after a second, one open of the port that went away;
  // queues the next try until it opens, the tries are turned off or a
  // stop comes.
  void TryAgain();
  std::shared_ptr<PortLink> CurrentPort() const;
  // On the worker: the loss goes into the stream once, whether the worker
  // or the port's thread noticed it first; polling ends, or is held while
  // the port is tried again.
  void StreamLoss(const PortKeeper::Loss& loss);

  const UtcClock& clock_;
  PortFactory ports_;
  LineClock ownClock_;
  LineClock& lineClock_;
  RecordStream stream_;
  PortKeeper keeper_;
  StandardSubscribers standard_;
  CommProtocol protocol_;
  ReplyTap tap_;
  RxRingBuffer rx_;
  mutable std::mutex portMutex_;  // the pointer; the worker alone replaces it
  std::shared_ptr<PortLink> port_;
  std::stop_source stop_;
  std::mutex cutMutex_;
  std::stop_source cut_{std::nostopstate};  // the transaction under way's own stop
  std::atomic<uint8_t> address_{1};
  std::atomic<bool> fast_{false};
  std::atomic<bool> checkAddress_{false};
  std::atomic<int> gapMs_{0};
  std::atomic<int> pollFailures_{0};
  bool ranOnce_ = false;  // line worker only
  std::vector<uint8_t> pollAddresses_;  // line worker only
  // The kind of link port_ is, from the name it was made for; line worker only.
  PortKind portKind_ = PortKind::kSerial;
  bool portReadOnly_ = false;  // port_ is a listener's (ReadOnlyLink); line worker only
  std::atomic<bool> listenOnly_{false};
  std::atomic<bool> listening_{false};
  HeardLine heard_;  // line worker only, but for its byte count
  struct ListenPort {
    std::unique_ptr<RxRingBuffer> rx;
    std::unique_ptr<PortLink> link;
  };
  std::vector<ListenPort> extraPorts_;  // line worker only
  std::atomic<int> refusedBefore_{0};   // by read-only links since replaced
  LineWorker worker_;  // last: it ends before anything it uses goes
};

}  // namespace zelvan
