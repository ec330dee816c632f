#include "plan/ConsolePlanLine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "protocol/AnswerInfoLength.h"
#include "protocol/CommandSet.h"
#include "protocol/FrameCodec.h"
#include "util/SteadyMs.h"

namespace zelvan::plan {

namespace {
// Far above a transaction's end after the core's stop, far below a person's patience.
constexpr std::chrono::milliseconds kCancelGrace{1000};
}  // namespace

// Shared by the plan's thread and the worker: the plan's thread may give
// up on a job (cancel) while it is still queued.
struct ConsolePlanLine::Job {
  uint8_t address = 0;
  uint8_t cid2 = 0;
  Edit edit;
  std::mutex mutex;
  std::condition_variable_any changed;
  bool started = false;
  bool done = false;
  bool abandoned = false;
  // Written on the worker before `done`.
  std::vector<AttemptRecord> attempts;
  DeviceRecords records;
  bool lost = false;
  bool stopped = false;  // the core's stop ended it, or kept it from being sent
};

ConsolePlanLine::ConsolePlanLine(ConsoleCore& core, std::string name, std::stop_token stop,
                                 std::stop_token cancel)
    : core_(core), name_(std::move(name)), stop_(std::move(stop)), cancel_(std::move(cancel)) {
  core_.Subscribe(*this);
}

ConsolePlanLine::~ConsolePlanLine() {
  if (last_) {
    std::unique_lock<std::mutex> lock(last_->mutex);
    last_->abandoned = true;
    last_->changed.wait(lock, [&] { return !last_->started || last_->done; });
  }
  core_.Unsubscribe(*this);
}

bool ConsolePlanLine::OwnAnswer(const AttemptRecord& r) {
  if (r.result != ParseResult::kOk || r.answerMs < 0 || r.answer.size() < 5) return false;
  return HexPairToByte(r.answer[3], r.answer[4]) == r.address &&
         AnswerInfoFits(r.command, r.answer.size());
}

LineResult ConsolePlanLine::Outcome(const std::vector<AttemptRecord>& attempts, bool lost,
                                    bool stopped) {
  LineResult result;
  result.attempts = static_cast<int>(attempts.size());
  bool framed = false;
  for (const AttemptRecord& a : attempts) {
    const bool own = OwnAnswer(a);
    const bool foreign = !own && (a.result == ParseResult::kOk || a.result == ParseResult::kLateOrForeign);
    framed = framed || !a.answer.empty();
    result.result = own ? ParseResult::kOk : foreign ? ParseResult::kLateOrForeign : a.result;
  }
  if (!attempts.empty()) result.firstWrittenMs = attempts.front().writtenLineMs;
  if (!attempts.empty() && OwnAnswer(attempts.back())) {
    result.end = LineEnd::kAnswered;
    // A late answer to an earlier attempt looks like the last one's own: the
    // time runs from the first request, so it cannot pass for a quick one.
    result.answeredAtMs = attempts.back().writtenLineMs + attempts.back().answerMs;
  } else if (lost) {
    result.end = LineEnd::kLost;
  } else if (stopped) {
    result.end = LineEnd::kStopped;
  } else {
    result.end = framed ? LineEnd::kBadAnswer : LineEnd::kUnanswered;
  }
  return result;
}

LineResult ConsolePlanLine::Transact(uint8_t address, uint8_t cid2, Edit edit) {
  if (cancel_.stop_requested()) return Outcome({}, core_.LinkLost(), true);
  auto job = std::make_shared<Job>();
  job->address = address;
  job->cid2 = cid2;
  job->edit = std::move(edit);
  last_ = job;
  const bool posted = core_.Post([this, job] {
    {
      const std::lock_guard<std::mutex> lock(job->mutex);
      if (job->abandoned) return;
      job->started = true;
    }
    Run(*job);
    const std::lock_guard<std::mutex> lock(job->mutex);
    job->done = true;
    job->changed.notify_all();
  });
  if (!posted) return Outcome({}, true, false);  // no worker: nothing can be sent on this line
  std::unique_lock<std::mutex> lock(job->mutex);
  const auto done = [&] { return job->done; };
  // A hard stop ends the transaction under way at its next boundary (its
  // owner stops the core as well): what it did on the wire is still its
  // outcome, so a write the unit answered is not reported as stopped. A
  // worker that does not come back within the grace is given up.
  if (!job->changed.wait(lock, cancel_, done) &&
      (!job->started || !job->changed.wait_for(lock, kCancelGrace, done))) {
    job->abandoned = true;
    return Outcome({}, core_.LinkLost(), true);
  }
  LineResult result = Outcome(job->attempts, job->lost, job->stopped || cancel_.stop_requested());
  result.records = job->records;
  return result;
}

void ConsolePlanLine::Run(Job& job) {
  if (job.edit) core_.EditRecords(job.edit);
  current_ = &job;
  const std::optional<TransactionOutcome> outcome = core_.RunOwnTransaction(job.address, job.cid2);
  current_ = nullptr;
  job.stopped = !outcome || outcome->end == TransactionEnd::kStopped;
  job.records = core_.Snapshot();
  job.lost = core_.LinkLost();
}

void ConsolePlanLine::OnAttempt(const AttemptRecord& record) {
  if (current_ != nullptr) current_->attempts.push_back(record);
}

LineResult ConsolePlanLine::Read(uint8_t address, uint8_t cid2) { return Transact(address, cid2, {}); }

LineResult ConsolePlanLine::WriteSetpoint(uint8_t address, uint8_t type, int16_t wholeUnits) {
  return Transact(address, kSetParameter, [type, wholeUnits](DeviceRecords& r) {
    switch (type) {
      case kTypeTempSetpoint: r.settings.tempSetpoint = wholeUnits; break;
      case kTypeTempDeviation: r.settings.tempDeviation = wholeUnits; break;
      case kTypeHumiditySetpoint: r.settings.humiditySetpoint = wholeUnits; break;
      case kTypeHumidityDeviation: r.settings.humidityDeviation = wholeUnits; break;
      default: break;
    }
    r.command[0] = type;
  });
}

LineResult ConsolePlanLine::WriteClock(uint8_t address, const ModuleClock& c) {
  return Transact(address, kSetClock, [c](DeviceRecords& r) {
    r.settings.year = c.year;
    r.settings.month = c.month;
    r.settings.day = c.day;
    r.settings.hour = c.hour;
    r.settings.minute = c.minute;
    r.settings.second = c.second;
  });
}

LineResult ConsolePlanLine::SwitchPower(uint8_t address, bool on) {
  return Transact(address, kRemoteOnOff,
                  [on](DeviceRecords& r) { r.command[0] = on ? kSwitchOn : kSwitchOff; });
}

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
