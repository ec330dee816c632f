// A line in memory with units on it, for the plan runner: each unit answers
// the reading commands from INFO bytes it keeps, takes writes into them, and
// can be made silent, garbled, slow, deaf to writes, or lose its port. Time
// is the line's own: transactions and sleeps advance it, nothing waits.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "plan/PlanLine.h"

namespace zelvan::plan::test {

struct FakeUnit {
  FakeUnit();  // a healthy unit: on, 23.5 ℃ indoors, no alarm
  std::map<uint8_t, ReceivedInfo> answers;  // INFO by reading command
  int64_t clockSeconds = 0;  // the module clock when the line's time was 0
  bool silent = false;            // never answers
  int silentTransactions = 0;     // the first N transactions go unanswered
  std::set<uint8_t> garbled;      // these commands get only bad frames
  bool deafToWrites = false;      // answers writes and keeps its values
  int32_t answerMs = 40;
  // Runs before each answer: a unit whose values drift with time.
  std::function<void(FakeUnit&, int64_t nowMs)> evolve;

  void SetWord(uint8_t cid2, int at, int16_t value);
  void RaiseAlarm(int entry);  // 1..24
  void SetPower(bool on);
};

class FakePlanLine : public PlanLine {
 public:
  explicit FakePlanLine(std::string name) : name_(std::move(name)) {}

  FakeUnit& Unit(uint8_t address) { return units_[address]; }
  // The port goes away at the transaction after `count` transactions.
  void LoseAfter(int count) { loseAfter_ = count; }
  // A hard stop after `count` transactions: every later one ends stopped, unsent.
  void StopAfter(int count) { stopAfter_ = count; }
  // Every transaction sent: "1:0x42", "1:0x49=25", "1:0x4E=2026-...", "1:0x45=on".
  std::vector<std::string> Sent() const;
  // The first Read waits (at most a few seconds) for `other` to be reading too.
  void MeetOnFirstRead(std::function<void()> meet) { meet_ = std::move(meet); }

  std::string Name() const override { return name_; }
  Reply Read(uint8_t address, uint8_t cid2) override;
  Reply WriteSetpoint(uint8_t address, uint8_t type, int16_t wholeUnits) override;
  Reply WriteClock(uint8_t address, const ModuleClock& clock) override;
  Reply SwitchPower(uint8_t address, bool on) override;
  int64_t SteadyMs() override { return nowMs_; }
  UtcTime UtcNow() override;
  void Sleep(int64_t ms) override { nowMs_ += ms; }

  int64_t transactionMs = 100;  // each transaction takes this long
  UtcTime utcAtZero{2026, 12, 16, 4, 0, 0};

 private:
  // The common part: lost, silent, garbled; then `act` on the unit.
  Reply Transact(uint8_t address, const std::string& what, uint8_t cid2,
                 const std::function<void(FakeUnit&)>& act);

  std::string name_;
  std::map<uint8_t, FakeUnit> units_;
  DeviceRecords records_;
  int64_t nowMs_ = 0;
  int transactions_ = 0;
  int loseAfter_ = -1;
  int stopAfter_ = -1;
  bool lost_ = false;
  std::function<void()> meet_;
  mutable std::mutex sentMutex_;
  std::vector<std::string> sent_;
};

// Two lines' first reads meet here; `Met` says whether both were inside at once.
class Rendezvous {
 public:
  void Arrive();
  bool Met() const { return met_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int arrived_ = 0;
  bool met_ = false;
};

}  // namespace zelvan::plan::test
