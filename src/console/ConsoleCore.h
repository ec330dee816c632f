// Everything a connection to the device needs, without windows: the
// records, the ring buffer, the serial link, the transaction with its
// statistics, the traffic log, and the line worker that runs every
// transaction. The window and the command-line console each own one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "protocol/DeviceRecords.h"
#include "link/RxRingBuffer.h"
#include "link/serial/SerialLink.h"
#include "transaction/AttemptSubscriber.h"
#include "transaction/CommProtocol.h"
#include "console/ConsoleView.h"
#include "console/LineWorker.h"
#include "transaction/ProtocolOwner.h"
#include "console/TrafficLog.h"
#include "console/UnitAccess.h"
#include "util/UtcClock.h"

namespace zelvan {

class ConsoleCore : public ProtocolOwner, public UnitAccess {
 public:
  // `threads` makes the line worker's thread (tests give one that fails).
  ConsoleCore(ConsoleView& view, const UtcClock& clock, LineWorker::ThreadFactory threads = {});
  // Transactions over `line` instead of the serial port (tests: a line in
  // memory); the port's own calls still act on the serial link.
  ConsoleCore(ConsoleView& view, const UtcClock& clock, zelvan::Link& line);
  ConsoleCore(const ConsoleCore&) = delete;
  ConsoleCore& operator=(const ConsoleCore&) = delete;
  ~ConsoleCore() override;  // ends the transaction under way at its boundary, closes the port

  // --- the line worker: jobs run there one at a time, in order ---
  // Returns at once; false when the worker has no thread (nothing runs).
  bool Post(LineWorker::Job job);
  // Blocks until every job posted so far, and the poll transaction under
  // way, have run (tests, shutdown).
  void Drain() { worker_.Drain(); }

  // The calls below run on the line worker. Called from elsewhere they
  // queue there and wait for their turn and end: for the command-line
  // console and tests, never for a window's thread (it posts instead).

  // --- port ---
  int OpenPort();   // reads the port and baud boxes; 1 opened, 0 not
  void ClosePort();
  // After the view was told the line went away: one line in the fail
  // record, with the port's name and the time it went.
  void LogLinkLost();
  bool PortOpen() const { return link_.IsOpen(); }
  SerialLink& Link() { return link_; }

  // --- transactions ---
  int RunTransaction(uint8_t cid2);  // 0 answered, 1 failed
  // A single attempt waiting at most `waitMs` (shortened by fast mode):
  // 0 answered, 1 not.
  int ProbeOnce(uint8_t cid2, int waitMs);
  const UtcClock& Clock() const { return clock_; }
  // The send button: the command of list index `index`; -1 when no item is
  // selected (nothing is sent).
  int SendListItem(int index);
  // 0x4D, 0x4F, 0x50, 0x51, stopping at the first failure: 0 all read.
  int ReadParametersAndVersion();
  // From any thread, at once: the counts are zeroed and shown as such, in
  // order with the counts the worker has shown before.
  void ClearStats();

  // --- polling, on the worker between queued jobs ---
  // Goes on after the last code sent; false (and not polling) when the
  // worker has no thread.
  bool StartPolling();
  void PausePolling();
  bool PollingActive() const { return worker_.Polling(); }
  // Polling that turns itself off after `cycles` whole cycles.
  bool StartPollingFor(int cycles);
  // Ends polling at the next transaction boundary; a later start begins
  // the cycle again.
  void StopPolling();
  // Blocks until polling is off (its cycles done, paused or stopped).
  void WaitPollingFinished() { worker_.WaitPollingOff(); }
  // A pause before each poll transaction but the first (a unit on a shared
  // line may need a moment after its answer); fast mode's quiet-line guard
  // is longer by as much.
  void SetPollGap(int ms) { pollGapMs_.store(ms); }
  // Poll transactions that went unanswered.
  int PollFailures() const { return pollFailures_.load(); }

  // --- who hears of every attempt and decoded answer (on the worker; each
  // subscriber returns quickly and never waits for the user interface) ---
  void Subscribe(AttemptSubscriber& subscriber);
  void Unsubscribe(AttemptSubscriber& subscriber);
  // Fast mode: each attempt's wait ends at the first whole frame; taken
  // from the next attempt on.
  void SetFastMode(bool on);
  bool FastModeOn() const { return fast_.load(); }
  // On: an answer counts only when its ADR is the address asked (a scan).
  void CheckAnswerAddress(bool on) { protocol_.CheckAnswerAddress(on); }
  // Line worker only, within one job: its transactions go to `address`
  // instead of the address box's, until cleared (a test plan speaks to
  // each unit of its line in turn while the box keeps what was typed).
  void UseAddress(std::optional<uint8_t> address) { addressOverride_ = address; }

  // --- records: copies for readers, edits for the windows' writers ---
  DeviceRecords Snapshot() const override;
  void EditRecords(const std::function<void(DeviceRecords&)>& edit);
  CommStats StatsSnapshot();

  // --- the line transactions go over ---
  RxRingBuffer& RxBuffer() { return line_->Received(); }
  int BaudRate() const { return line_->Rate(); }
  // True once the line went away by itself; stays true after the port is
  // closed, until it is opened again.
  bool LinkLost() const { return line_->Lost(); }

  // --- UnitAccess ---
  UtcTime Now() const override { return clock_.Now(); }
  void EditSettings(const std::function<void(SettingValues&)>& edit) override;
  void WriteSetpoint(uint8_t type, int16_t value, Done done) override;
  void WriteClock(const ClockFields& clock, Done done) override;
  void SwitchPower(bool on, Done done) override;

  // --- ProtocolOwner ---
  int ReadAddress() override;
  int PrepareInfo(uint8_t cid2) override;
  CommandInfo CommandBytes() override;
  void LogTx(const uint8_t* bytes, int n) override;
  void LogRx(const uint8_t* chars, int n) override;
  void InsertReceiveNote(const std::string& note) override;
  void SetProtocolVersion(const std::string& text) override;
  void StoreReceived(const uint8_t* bytes, int n) override;
  void ShowStatus(const std::string& text) override;
  void DecodeResponse(uint8_t cid2) override;
  CommStats& Stats() override { return stats_; }
  void ShowSentCount(uint32_t n) override;
  void ShowAnsweredCount(uint32_t n) override;
  void ShowFailureCount(uint32_t n) override;
  void ShowFailureRate(const std::string& text) override;
  void EnableSendButton() override;
  void LogFail(int32_t failures) override;
  void Wait(int ms) override;
  bool StopRequested() override;
  int64_t NowUtcMs() override { return clock_.NowMs(); }
  void PublishAttempt(const AttemptRecord& record) override;
  void PublishDecoded(uint8_t cid2) override;
  bool FastMode() override { return fast_.load(); }
  void LogDiscarded(const uint8_t* bytes, int n) override { log_.LogDiscarded(bytes, n); }
  void PublishDropped(const DroppedBytes& drop) override;
  bool WaitForBytes(int ms) override;
  int GapMs() override { return pollGapMs_.load(); }

 private:
  ConsoleCore(ConsoleView& view, const UtcClock& clock, zelvan::Link* line,
              LineWorker::ThreadFactory threads);
  // Runs `job` on the worker and waits for it; at once when already there.
  void OnLine(const std::function<void()>& job);
  void Write(uint8_t cid2, const std::function<void(DeviceRecords&)>& edit, Done done);
  // One poll transaction; a stopped view turns polling off instead.
  void PollStep(uint8_t cid2);

  ConsoleView& view_;
  const UtcClock& clock_;
  mutable std::mutex recordsMutex_;  // never held across a view call
  DeviceRecords records_;
  CommStats stats_;
  RxRingBuffer rx_;
  SerialLink link_;
  zelvan::Link* line_;  // what transactions go over: the serial link unless given
  TrafficLog log_;
  CommProtocol protocol_;
  std::mutex subscribersMutex_;
  std::vector<AttemptSubscriber*> subscribers_;
  std::mutex lostMutex_;
  std::optional<UtcTime> lostAt_;  // when the line last went away, until logged
  RefreshRequest lastRefresh_;  // of the answer being published
  std::atomic<bool> fast_{false};
  std::atomic<int> pollGapMs_{0};
  std::atomic<int> pollFailures_{0};
  bool polledOnce_ = false;  // line worker only
  std::optional<uint8_t> addressOverride_;  // line worker only
  LineWorker worker_;  // last: it ends before anything it uses goes
};

}  // namespace zelvan
