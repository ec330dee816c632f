// Everything a connection to the device needs, without windows: the
// records, the ring buffer, the serial link, the protocol engine, the
// statistics, the traffic log, the transaction gate and the poll thread.
// The window and the command-line console each own one and drive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "transaction/CommProtocol.h"
#include "protocol/DeviceRecords.h"
#include "transaction/ProtocolOwner.h"
#include "serial/RxRingBuffer.h"
#include "serial/SerialLink.h"
#include "transaction/AttemptSubscriber.h"
#include "transaction/ConsoleView.h"
#include "transaction/PollThread.h"
#include "transaction/TrafficLog.h"
#include "transaction/TransactionGate.h"
#include "util/UtcClock.h"

namespace zelvan {

class ConsoleCore : public ProtocolOwner {
 public:
  ConsoleCore(ConsoleView& view, const UtcClock& clock);
  ~ConsoleCore() override;  // stops polling at a boundary, closes the port

  // --- port ---
  int OpenPort();   // reads the port and baud boxes; 1 opened, 0 not
  void ClosePort();
  // After the view was told the line went away: one line in the fail
  // record, with the port's name and the time.
  void LogLinkLost();
  bool PortOpen() const { return link_.IsOpen(); }
  SerialLink& Link() { return link_; }

  // --- transactions (at most one at a time, from any thread) ---
  int RunTransaction(uint8_t cid2);  // 0 answered, 1 failed
  // A single attempt waiting at most `waitMs` (shortened by fast mode),
  // through the gate like any transaction: 0 answered, 1 not.
  int ProbeOnce(uint8_t cid2, int waitMs);
  const UtcClock& Clock() const { return clock_; }
  // The send button: the command of list index `index`; -1 when no item is
  // selected (nothing is sent).
  int SendListItem(int index);
  // 0x4D, 0x4F, 0x50, 0x51, stopping at the first failure: 0 all read.
  int ReadParametersAndVersion();
  void ClearStats();
  // The window calls this after queueing a call for its own thread, so a
  // user-interface thread blocked on the gate or on the poll thread wakes
  // and serves it (waits also look again every few milliseconds).
  void WakeWaiters();

  // --- polling ---
  // Creates the poll thread on first use, else resumes; false (and not
  // polling) when no thread could be made.
  bool StartPolling();
  void PausePolling();
  bool PollThreadCreated() const { return poll_ != nullptr; }
  bool PollingActive() const;
  // A poll thread that ends by itself after `cycles` whole cycles (the
  // command-line console); like StartPolling when one is already running.
  bool StartPollingFor(int cycles);
  // Ends polling at the next transaction boundary and joins the thread,
  // serving the view meanwhile; a later start makes a fresh thread.
  void StopPolling();
  // Blocks, serving the view, until a cycle-limited poll thread has ended.
  void WaitPollingFinished();

  // --- who hears of every attempt and decoded answer (any thread; each
  // subscriber returns quickly and never waits for the user interface) ---
  void Subscribe(AttemptSubscriber& subscriber);
  void Unsubscribe(AttemptSubscriber& subscriber);
  // Fast mode: each attempt's wait ends at the first whole frame; taken
  // from the next attempt on.
  void SetFastMode(bool on) { fast_.store(on); }
  bool FastModeOn() const { return fast_.load(); }

  // --- records: copies for readers, edits for the windows' writers ---
  DeviceRecords Snapshot() const;
  void EditRecords(const std::function<void(DeviceRecords&)>& edit);
  CommStats StatsSnapshot();

  // --- ProtocolOwner ---
  int ReadAddress() override;
  int PrepareInfo(uint8_t cid2) override;
  CommandInfo CommandBytes() override;
  int WritePort(const uint8_t* chars, int n) override;
  void LogTx(const uint8_t* bytes, int n) override;
  RxRingBuffer& RxBuffer() override { return rx_; }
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
  int BaudRate() override;
  void Wait(int ms) override;
  bool StopRequested() override;
  bool LinkLost() override;
  int64_t NowUtcMs() override { return clock_.NowMs(); }
  void PublishAttempt(const AttemptRecord& record) override;
  void PublishDecoded(uint8_t cid2) override;
  bool FastMode() override { return fast_.load(); }
  void LogDiscarded(const uint8_t* bytes, int n) override { log_.LogDiscarded(bytes, n); }

 protected:
  // May throw std::system_error when the system has no thread to give.
  virtual std::unique_ptr<PollThread> MakePollThread(PollThread::Transact transact, int cycles);

 private:
  // serve: run the view's queued calls while waiting for the gate; only a
  // thread the view serves from (not the poll thread) asks for it.
  int TransactGated(uint8_t cid2, bool serve);
  std::function<void()> ServeView();
  PollThread* CurrentPoll() const;

  ConsoleView& view_;
  const UtcClock& clock_;
  mutable std::mutex recordsMutex_;  // never held across a view call
  DeviceRecords records_;
  CommStats stats_;
  RxRingBuffer rx_;
  SerialLink link_;
  TrafficLog log_;
  CommProtocol protocol_;
  TransactionGate gate_;
  std::mutex subscribersMutex_;
  std::vector<AttemptSubscriber*> subscribers_;
  RefreshRequest lastRefresh_;  // of the answer being published
  std::atomic<bool> fast_{false};
  mutable std::mutex pollMutex_;  // guards poll_ for the poll thread's WakeWaiters
  std::unique_ptr<PollThread> poll_;
};

}  // namespace zelvan
