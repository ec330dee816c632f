// A plan's line over the console core, one per open port. Each transaction
// is one request to the core (Submit), queued behind the presses and writes
// before it as any press is, sent to the plan's address; the core's logs,
// counts, recording and windows see it as they see any other.
//
// The reply handed on is the core's, judged from its attempt records: an
// answer counts only when it is the request's own: its last byte came after
// the request was written, it names the address asked, and it carries the
// INFO the command's answer carries. The core is asked for that care (it
// keeps the line clear before each request as fast mode does, whatever the
// wait); the records are judged here again, so no other answer can pass.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "console/ConsoleCore.h"
#include "plan/PlanLine.h"
#include "console/Command.h"
#include "console/Reply.h"
#include "transaction/AttemptRecord.h"

namespace zelvan::plan {

class ConsolePlanLine final : public PlanLine {
 public:
  // `stop` is the plan's: it ends a Sleep early. `cancel` is for an owner
  // that stops hard or goes away: nothing more is sent, and the transaction
  // under way (which ends at the core's stop) is waited for at most a
  // second, so what it did on the wire is its outcome; past that it is
  // reported as stopped.
  ConsolePlanLine(ConsoleCore& core, std::string name, std::stop_token stop,
                  std::stop_token cancel = {});
  // Waits for a request of this line the worker is running.
  ~ConsolePlanLine() override;
  ConsolePlanLine(const ConsolePlanLine&) = delete;
  ConsolePlanLine& operator=(const ConsolePlanLine&) = delete;

  std::string Name() const override { return name_; }
  Reply Read(uint8_t address, uint8_t cid2) override;
  Reply WriteSetpoint(uint8_t address, uint8_t type, int16_t wholeUnits) override;
  Reply WriteClock(uint8_t address, const ModuleClock& clock) override;
  Reply SwitchPower(uint8_t address, bool on) override;
  int64_t SteadyMs() override;
  UtcTime UtcNow() override { return core_.Now(); }
  void Sleep(int64_t ms) override;

  // Whether `record` carries an answer of its own to the request it made.
  static bool OwnAnswer(const AttemptRecord& record);
  // The reply a transaction of `attempts` (in order) makes for the plan:
  // answered only when the last is its own, each attempt's result as
  // judged (another's answer is late or foreign).
  static Reply Judged(std::vector<AttemptRecord> attempts, bool lost, bool stopped,
                      std::optional<DeviceRecords> records = std::nullopt);

 private:
  // `command` to `address`, its own answer only, judged from its reply.
  Reply Transact(uint8_t address, Command command);

  ConsoleCore& core_;
  std::string name_;
  std::stop_token stop_;
  std::stop_token cancel_;
  std::optional<Reply> last_;  // the latest request: the destructor waits for it
};

}  // namespace zelvan::plan
