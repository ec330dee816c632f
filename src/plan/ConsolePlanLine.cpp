#include "plan/ConsolePlanLine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "protocol/AnswerInfoLength.h"
#include "protocol/FrameCodec.h"
#include "util/SteadyMs.h"

namespace zelvan::plan {

namespace {
// Far above a transaction's end after the core's stop, far below a person's patience.
constexpr std::chrono::milliseconds kCancelGrace{1000};
}  // namespace

ConsolePlanLine::ConsolePlanLine(ConsoleCore& core, std::string name, std::stop_token stop,
                                 std::stop_token cancel)
    : core_(core), name_(std::move(name)), stop_(std::move(stop)), cancel_(std::move(cancel)) {}

ConsolePlanLine::~ConsolePlanLine() {
  if (last_ && !last_->Cancel()) last_->Wait();
}

bool ConsolePlanLine::OwnAnswer(const AttemptRecord& r) {
  if (r.result != ParseResult::kOk || r.answerMs < 0 || r.answer.size() < 5) return false;
  return HexPairToByte(r.answer[3], r.answer[4]) == r.address &&
         AnswerInfoFits(r.command, r.answer.size());
}

Reply ConsolePlanLine::Judged(std::vector<AttemptRecord> attempts, bool lost, bool stopped,
                              std::optional<DeviceRecords> records) {
  for (AttemptRecord& a : attempts) {
    const bool own = OwnAnswer(a);
    const bool foreign = !own && (a.result == ParseResult::kOk || a.result == ParseResult::kLateOrForeign);
    a.result = own ? ParseResult::kOk : foreign ? ParseResult::kLateOrForeign : a.result;
  }
  // Its own answer counts even when the port went or a stop came after it.
  const bool answered = !attempts.empty() && attempts.back().result == ParseResult::kOk;
  const ReplyEnd end = answered ? ReplyEnd::kAnswered : stopped ? ReplyEnd::kStopped : ReplyEnd::kFailed;
  return Reply::Made(end, std::move(attempts), lost, std::move(records));
}

Reply ConsolePlanLine::Transact(uint8_t address, Command command) {
  if (cancel_.stop_requested()) return Judged({}, core_.LinkLost(), true);
  const Reply reply = core_.Submit(std::move(command.To(address).KeepRecords()));
  last_ = reply;
  if (reply.End() == ReplyEnd::kNotSent) return Judged({}, true, false);  // no worker: nothing can be sent
  // A hard stop ends the transaction under way at its next boundary (its
  // owner stops the core as well): what it did on the wire is still its
  // outcome, so a write the unit answered is not reported as stopped. A
  // request not begun is not sent; a worker that does not come back within
  // the grace is given up.
  if (!reply.Wait(cancel_) && (reply.Cancel() || !reply.WaitFor(kCancelGrace))) {
    return Judged({}, core_.LinkLost(), true);
  }
  return Judged(reply.Attempts(), reply.LinkLost(), reply.End() == ReplyEnd::kStopped || cancel_.stop_requested(),
                reply.Records());
}

Reply ConsolePlanLine::Read(uint8_t address, uint8_t cid2) { return Transact(address, Command::Read(cid2)); }

Reply ConsolePlanLine::WriteSetpoint(uint8_t address, uint8_t type, int16_t wholeUnits) {
  return Transact(address, Command::Setpoint(type, wholeUnits));
}

Reply ConsolePlanLine::WriteClock(uint8_t address, const ModuleClock& c) {
  return Transact(address, Command::Clock({c.year, c.month, c.day, c.hour, c.minute, c.second}));
}

Reply ConsolePlanLine::SwitchPower(uint8_t address, bool on) { return Transact(address, Command::Power(on)); }

int64_t ConsolePlanLine::SteadyMs() { return zelvan::SteadyMs(); }

void ConsolePlanLine::Sleep(int64_t ms) {
  std::stop_source either;
  const std::stop_callback onStop(stop_, [&] { either.request_stop(); });
  const std::stop_callback onCancel(cancel_, [&] { either.request_stop(); });
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock<std::mutex> lock(mutex);
  never.wait_for(lock, either.get_token(), std::chrono::milliseconds(ms), [] { return false; });
}

}  // namespace zelvan::plan
