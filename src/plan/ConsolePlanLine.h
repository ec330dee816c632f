// A plan's line over the console core, one per open port. Each transaction
// is one job on the core's line worker, queued behind the presses and writes
// before it as any press is, sent to the plan's address; the core's logs,
// counts, recording and windows see it as they see any other.
//
// How a transaction ended is read from its own attempt records, and an
// answer counts only when it is the request's own: its last byte came after
// the request was written, it names the address asked, and it carries the
// INFO the command's answer carries. With fast mode the core keeps the line
// clear itself. Without it the core would take the first frame on the line,
// however old, so the attempts are made here one at a time: before each
// one, what is on the line is dropped, and after an attempt that got no
// answer of its own the line is first waited on for as long as an answer
// may take, so a late answer lands and is dropped instead of passing for
// the next request's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "console/ConsoleCore.h"
#include "plan/PlanLine.h"
#include "transaction/AttemptSubscriber.h"

namespace zelvan::plan {

class ConsolePlanLine final : public PlanLine, private AttemptSubscriber {
 public:
  // `stop` is the plan's: it ends a Sleep early. `cancel` ends the wait for
  // a transaction at once (reported as stopped), for an owner that stops
  // hard or goes away; the transaction itself ends as the core's stop says.
  ConsolePlanLine(ConsoleCore& core, std::string name, std::stop_token stop,
                  std::stop_token cancel = {});
  // Waits for a job of this line the worker is running.
  ~ConsolePlanLine() override;
  ConsolePlanLine(const ConsolePlanLine&) = delete;
  ConsolePlanLine& operator=(const ConsolePlanLine&) = delete;

  std::string Name() const override { return name_; }
  LineResult Read(uint8_t address, uint8_t cid2) override;
  LineResult WriteSetpoint(uint8_t address, uint8_t type, int16_t wholeUnits) override;
  LineResult WriteClock(uint8_t address, const ModuleClock& clock) override;
  LineResult SwitchPower(uint8_t address, bool on) override;
  int64_t SteadyMs() override;
  UtcTime UtcNow() override { return core_.Now(); }
  void Sleep(int64_t ms) override;

  // Whether `record` carries an answer of its own to the request it made.
  static bool OwnAnswer(const AttemptRecord& record);
  // How a transaction ended, from its attempts in order.
  static LineResult Outcome(const std::vector<AttemptRecord>& attempts, bool lost, bool stopped);

 private:
  using Edit = std::function<void(DeviceRecords&)>;
  struct Job;

  LineResult Transact(uint8_t address, uint8_t cid2, Edit edit);
  // On the worker: the whole transaction, then the records as it left them.
  void Run(Job& job);
  // On the worker, without fast mode: up to four attempts, each on a clear line.
  void AttemptOneByOne(Job& job);
  void ClearLine(const Job& job);
  void Drop(const Job& job);
  void OnAttempt(const AttemptRecord& record) override;

  ConsoleCore& core_;
  std::string name_;
  std::stop_token stop_;
  std::stop_token cancel_;
  std::shared_ptr<Job> last_;  // the latest job posted: the destructor waits for it
  // Line worker only.
  Job* current_ = nullptr;
  bool mayHoldLate_ = false;  // the line's last attempt got no answer of its own
};

}  // namespace zelvan::plan
