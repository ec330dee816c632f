/*
 * Simulates a line of units for the plan runner without any real waiting. Each command goes
 * through Transact, which checks for a lost or stopped line, logs the command, advances the line's
 * time, and then either fails or applies the caller's change to the unit. Writes change the same
 * INFO bytes and clock that later reads return, so a test can see their effect. Only the log of
 * sent commands is guarded by a mutex.
 */
#include "support/FakePlanLine.h"

#include <chrono>
#include <cstdio>

#include "protocol/CommandSet.h"
#include "util/TimeText.h"

namespace zelvan::plan::test {

namespace {

// Where 0x47's answer carries each set-point, by parameter type.
int SetpointOffset(uint8_t type) {
  // Offsets into the same bytes the constructor fills: the temperature set-point at 4 starts as
  // 240, that is 24.0. Any type not named here goes to offset 10.
  switch (type) {
    case kTypeTempSetpoint: return 4;
    case kTypeTempDeviation: return 6;
    case kTypeHumiditySetpoint: return 8;
    default: return 10;
  }
}

void PutText(ReceivedInfo& info, int at, const std::string& text) {
  // Writes just the characters, with no terminator or padding, so the caller must leave room
  // before the next field.
  for (size_t i = 0; i < text.size(); ++i) info[at + i] = static_cast<uint8_t>(text[i]);
}

}  // namespace

FakeUnit::FakeUnit() {
  for (uint8_t cid2 : {0x42, 0x43, 0x47, 0x4D, 0x4F, 0x50, 0x51, 0x82, 0x83}) answers[cid2] = {};
  SetWord(0x42, 0, 235);
  SetWord(0x42, 2, 450);
  SetWord(0x42, 4, 300);
  SetWord(0x47, 0, 240);
  SetWord(0x47, 2, 200);
  SetWord(0x47, 4, 240);
  SetWord(0x47, 6, 20);
  SetWord(0x47, 8, 500);
  SetWord(0x47, 10, 50);
  PutText(answers[0x51], 0, "ZV-COLL");
  PutText(answers[0x51], 10, "V1.2");
  PutText(answers[0x51], 14, "Zelvan Climate");
  SetPower(true);
  clockSeconds = EpochSeconds(UtcTime{2026, 12, 16, 12, 0, 0});
}

void FakeUnit::SetWord(uint8_t cid2, int at, int16_t value) {
  // High byte first: 235 is 0x00EB and is stored as 0x00, 0xEB. Negative values keep their two's
  // complement bits, so -5 becomes 0xFF, 0xFB.
  answers[cid2][at] = static_cast<uint8_t>((value >> 8) & 0xFF);
  answers[cid2][at + 1] = static_cast<uint8_t>(value & 0xFF);
}

void FakeUnit::RaiseAlarm(int entry) {
  // Entries count from 1, eight to a byte, lowest bit first, from byte 3 on: entry 10 is bit 1 of
  // byte 4.
  answers[0x82][3 + (entry - 1) / 8] |= static_cast<uint8_t>(1 << ((entry - 1) % 8));
}

void FakeUnit::SetPower(bool on) {
  // Three answers carry the power state, so they change together or the unit would contradict
  // itself.
  answers[0x43][0] = on ? 1 : 0;
  answers[0x82][1] = on ? 0x03 : 0x00;
  answers[0x83][0] = on ? 0x01 : 0x00;
}

std::vector<std::string> FakePlanLine::Sent() const {
  const std::lock_guard<std::mutex> lock(sentMutex_);
  return sent_;
}

UtcTime FakePlanLine::UtcNow() { return UtcFromMs(EpochSeconds(utcAtZero) * 1000 + nowMs_); }

Reply FakePlanLine::Transact(uint8_t address, const std::string& what, uint8_t cid2,
                             const std::function<void(FakeUnit&)>& act) {
  // Once lost, the line stays lost. The count is compared before it grows, so LoseAfter(0) fails
  // the very first transaction, and a lost one is neither counted nor logged.
  if (lost_ || (loseAfter_ >= 0 && transactions_ >= loseAfter_)) {
    lost_ = true;
    return Reply::Made(ReplyEnd::kFailed, {}, true, records_);
  }
  if (stopAfter_ >= 0 && transactions_ >= stopAfter_) return Reply::Made(ReplyEnd::kStopped, {}, false, records_);
  ++transactions_;
  {
    const std::lock_guard<std::mutex> lock(sentMutex_);
    // Logged before the unit is asked, so a command to a silent unit appears too, once, although
    // its reply lists four attempts.
    sent_.push_back(std::to_string(address) + ":" + what);
  }
  AttemptRecord attempt;
  attempt.address = address;
  attempt.command = cid2;
  attempt.writtenLineMs = nowMs_;
  nowMs_ += transactionMs;
  // An address the test never set up gets a healthy default unit here; to have nobody answer, mark
  // the unit silent.
  FakeUnit& unit = units_[address];
  if (unit.silent || unit.silentTransactions > 0) {
    if (unit.silentTransactions > 0) --unit.silentTransactions;
    attempt.result = ParseResult::kNoFrame;
    return Reply::Made(ReplyEnd::kFailed, std::vector<AttemptRecord>(4, attempt), false, records_);
  }
  if (unit.garbled.count(cid2) != 0) {
    attempt.result = ParseResult::kBadChecksum;
    attempt.answer = {'~', '?', '\r'};  // a frame, not a valid one
    return Reply::Made(ReplyEnd::kFailed, std::vector<AttemptRecord>(4, attempt), false, records_);
  }
  // Drift comes before the action, so a read returns the drifted values and a write is not
  // overwritten by this call.
  if (unit.evolve) unit.evolve(unit, nowMs_);
  act(unit);
  attempt.result = ParseResult::kOk;
  attempt.answerMs = unit.answerMs;
  return Reply::Made(ReplyEnd::kAnswered, {attempt}, false, records_);
}

Reply FakePlanLine::Read(uint8_t address, uint8_t cid2) {
  if (meet_) {
    meet_();
    // Cleared after the first use, so later reads do not wait for the other line.
    meet_ = nullptr;
  }
  char what[8];
  std::snprintf(what, sizeof what, "0x%02X", cid2);
  return Transact(address, what, cid2, [&](FakeUnit& unit) {
    if (cid2 == kGetClock) {
      // The clock answer is worked out at each read from the line's time, which already includes
      // this transaction.
      const UtcTime t = UtcFromMs((unit.clockSeconds + nowMs_ / 1000) * 1000);
      unit.SetWord(kGetClock, 0, static_cast<int16_t>(t.year));
      ReceivedInfo& info = unit.answers[kGetClock];
      info[2] = static_cast<uint8_t>(t.month), info[3] = static_cast<uint8_t>(t.day);
      info[4] = static_cast<uint8_t>(t.hour), info[5] = static_cast<uint8_t>(t.minute);
      info[6] = static_cast<uint8_t>(t.second);
    }
    records_.received = unit.answers[cid2];
    DecodeResponse(cid2, records_);
  });
}

Reply FakePlanLine::WriteSetpoint(uint8_t address, uint8_t type, int16_t wholeUnits) {
  return Transact(address, "0x49=" + std::to_string(wholeUnits), kSetParameter, [&](FakeUnit& unit) {
    // A deaf unit still reports an answered write, so only reading the value back reveals it.
    // Otherwise the value is stored in tenths: 25 becomes 250.
    if (!unit.deafToWrites)
      unit.SetWord(kGetParameters, SetpointOffset(type), static_cast<int16_t>(wholeUnits * 10));
  });
}

Reply FakePlanLine::WriteClock(uint8_t address, const ModuleClock& c) {
  char what[40];
  std::snprintf(what, sizeof what, "0x4E=%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                c.hour, c.minute, c.second);
  return Transact(address, what, kSetClock, [&](FakeUnit& unit) {
    // Elapsed time is subtracted because a read adds it again: 12:00:00 written at 5000 ms is kept
    // as 11:59:55 and reads as 12:00:02 at 7000 ms.
    if (!unit.deafToWrites)
      unit.clockSeconds =
          EpochSeconds(UtcTime{c.year, c.month, c.day, c.hour, c.minute, c.second}) - nowMs_ / 1000;
  });
}

Reply FakePlanLine::SwitchPower(uint8_t address, bool on) {
  return Transact(address, on ? "0x45=on" : "0x45=off", kRemoteOnOff, [&](FakeUnit& unit) {
    if (!unit.deafToWrites) unit.SetPower(on);
  });
}

void Rendezvous::Arrive() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (++arrived_ == 2) {
    met_ = true;
    cv_.notify_all();
    return;
  }
  // The limit keeps a line whose partner never comes from hanging the test, and the condition
  // guards against spurious wake-ups.
  cv_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= 2; });
}

}  // namespace zelvan::plan::test
