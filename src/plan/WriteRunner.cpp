/*
 * Carries out a write step as a chain of exchanges on the unit's line, each adding a check to the
 * outcome. Run has ReadOld fetch the old value when a restore is asked for, then WriteAndCheck
 * sends the new one, reads it back and compares. The first exchange whose answer check does not
 * pass ends the chain. Restore later sends a kept PendingRestore through the same WriteAndCheck,
 * so both directions are judged alike. Clock values are moved on by the steady time that passed,
 * since the unit's clock keeps running.
 */
#include "plan/WriteRunner.h"

#include <cmath>
#include <cstdio>

#include "plan/ExpectationCheck.h"
#include "protocol/CommandSet.h"
#include "util/TimeText.h"

namespace zelvan::plan {

namespace {

using Target = WriteSpec::Target;

constexpr const char* kClockNames[6] = {"module_clock_year",   "module_clock_month",
                                        "module_clock_day",    "module_clock_hour",
                                        "module_clock_minute", "module_clock_second"};

// Gives false at the first name that is missing or not a number; the fields before it are already
// filled in by then.
bool ClockOf(const ValueMap& values, ModuleClock& clock) {
  int32_t* fields[6] = {&clock.year, &clock.month, &clock.day,
                        &clock.hour, &clock.minute, &clock.second};
  for (int i = 0; i < 6; ++i) {
    double v = 0;
    const auto found = values.find(kClockNames[i]);
    if (found == values.end() || !RecordedValues::Number(found->second, v)) return false;
    *fields[i] = static_cast<int32_t>(v);
  }
  return true;
}

// The module clock as a calendar, to count seconds between two readings.
int64_t ClockSeconds(const ModuleClock& c) {
  return EpochSeconds(UtcTime{c.year, c.month, c.day, c.hour, c.minute, c.second});
}

// The way back from ClockSeconds: seconds added to a clock carry over into minutes, days, months
// and years here.
ModuleClock ClockFromSeconds(int64_t seconds) {
  const UtcTime t = UtcFromMs(seconds * 1000);
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

std::string ClockText(const ModuleClock& c) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                c.minute, c.second);
  return text;
}

std::string TextOf(const ValueMap& values, const std::string& name) {
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second;
}

// The check is kept whether it passed or not; the result lets a caller stop at the first one that
// did not.
bool Add(StepOutcome& outcome, ExpectationOutcome check) {
  const bool pass = check.verdict == Verdict::kPass;
  outcome.checks.push_back(std::move(check));
  return pass;
}

}  // namespace

uint8_t WriteRunner::ReadBackCommand(const WriteSpec& write) {
  switch (write.target) {
    case Target::kSetpoint: return kGetParameters;
    case Target::kClock: return kGetClock;
    case Target::kPower: return kGetSwitchState;
  }
  return kGetParameters;
}

void WriteRunner::Run(const WriteSpec& write, const std::string& step, StepOutcome& outcome,
                      std::optional<PendingRestore>& restore) {
  // When the old value was wanted but its read went unanswered, nothing is written, so the unit is
  // not changed without a value to put back.
  if (ReadOld(write, step, outcome, restore)) WriteAndCheck(write, outcome);
}

bool WriteRunner::ReadOld(const WriteSpec& write, const std::string& step, StepOutcome& outcome,
                          std::optional<PendingRestore>& restore) {
  if (!write.restore) return true;
  // Taken before the read goes out, so the time Restore later adds to an old clock includes the
  // read itself.
  const int64_t readAt = line_.Line().SteadyMs();
  const Reply old = line_.Read(ReadBackCommand(write));
  if (!Add(outcome, StepLine::AnswerCheck(old, "the read of the old value", "old value answer"))) return false;
  const ValueMap values = values_.Of(RecordsOf(old));
  PendingRestore pending{step, write, "", readAt};
  // `old` starts as a copy of the new write; were clockNow left set, Send would write the current
  // time and ignore the clock read here.
  pending.old.clockNow = false;
  if (write.target == Target::kSetpoint) {
    pending.oldText = TextOf(values, write.value);
    double v = 0;
    RecordedValues::Number(pending.oldText, v);
    // The write takes whole units, halves rounded away from zero: "23.5" goes back as 24, while
    // oldText keeps "23.5" for the note.
    pending.old.wholeUnits = static_cast<int16_t>(std::lround(v));
  } else if (write.target == Target::kClock) {
    ClockOf(values, pending.old.clock);
    pending.oldText = ClockText(pending.old.clock);
  } else {
    pending.oldText = TextOf(values, "power_state");
    pending.old.powerOn = pending.oldText != "0";
  }
  // Handed out before the write is tried, so the caller holds the old value even when the write or
  // its read-back fails.
  restore = pending;
  return true;
}

// `clockSent` is set only for a clock write, to the time that really went out, which with clockNow
// differs from the one in `write`.
Reply WriteRunner::Send(const WriteSpec& write, ModuleClock& clockSent) {
  switch (write.target) {
    case Target::kSetpoint: return line_.WriteSetpoint(write.parameterType, write.wholeUnits);
    case Target::kClock:
      clockSent = write.clock;
      if (write.clockNow) {
        SettingValues now;
        now.SetClock(line_.Line().UtcNow());  // the console's zone, as its window writes it
        clockSent = {now.year, now.month, now.day, now.hour, now.minute, now.second};
      }
      return line_.WriteClock(clockSent);
    case Target::kPower: return line_.SwitchPower(write.powerOn);
  }
  return {};
}

void WriteRunner::WriteAndCheck(const WriteSpec& write, StepOutcome& outcome) {
  ModuleClock clockSent;
  // Started before the write, so the elapsed time covers the write and the read-back together.
  const int64_t sentAt = line_.Line().SteadyMs();
  if (!Add(outcome, StepLine::AnswerCheck(Send(write, clockSent), "the write", "write answer"))) return;
  const Reply back = line_.Read(ReadBackCommand(write));
  if (!Add(outcome, StepLine::AnswerCheck(back, "the read-back", "read-back answer"))) return;
  Add(outcome, CheckReadBack(write, clockSent, sentAt, values_.Of(RecordsOf(back))));
}

ExpectationOutcome WriteRunner::CheckReadBack(const WriteSpec& write, const ModuleClock& clockSent,
                                              int64_t sentAtMs, const ValueMap& values) {
  if (write.target == Target::kSetpoint) {
    const std::string& text = TextOf(values, write.value);
    return {write.value, ExpectationCheck::NumberText(write.wholeUnits), text,
            ExpectationCheck::SameAtResolution(text, write.wholeUnits) ? Verdict::kPass
                                                                        : Verdict::kFail};
  }
  if (write.target == Target::kPower) {
    const std::string& text = TextOf(values, "power_state");
    return {"power_state", write.powerOn ? "on" : "off", text + (text != "0" ? " (on)" : " (off)"),
            (text != "0") == write.powerOn ? Verdict::kPass : Verdict::kFail};
  }
  // The unit's clock ran on while the read-back was under way.
  ModuleClock read;
  const bool readable = ClockOf(values, read);
  // Whole seconds, the rest dropped: a clock sent as 10:00:00 and checked 2400 ms later is
  // expected at 10:00:02, and a tolerance of 5 takes 09:59:57 to 10:00:07.
  const int64_t elapsedS = (line_.Line().SteadyMs() - sentAtMs) / 1000;
  const int64_t expected = ClockSeconds(clockSent) + elapsedS;
  const bool pass = readable && std::llabs(ClockSeconds(read) - expected) <= write.clockToleranceS;
  return {"module_clock",
          ClockText(ClockFromSeconds(expected)) + " +- " + std::to_string(write.clockToleranceS) + " s",
          ClockText(read), pass ? Verdict::kPass : Verdict::kFail};
}

void WriteRunner::Restore(const PendingRestore& restore, StepOutcome& outcome) {
  WriteSpec old = restore.old;
  if (old.target == Target::kClock) {
    // An old clock of 08:00:00 read 90000 ms ago goes back as 08:01:30, as if it had never been
    // changed.
    const int64_t elapsedS = (line_.Line().SteadyMs() - restore.readAtMs) / 1000;
    old.clock = ClockFromSeconds(ClockSeconds(old.clock) + elapsedS);
  }
  outcome.note = "old value " + restore.oldText;
  if (old.target == Target::kSetpoint &&
      !ExpectationCheck::SameAtResolution(restore.oldText, old.wholeUnits))
    outcome.note += ", written back as " + std::to_string(old.wholeUnits) + " (0x49 carries whole units)";
  // Not through Run, which would read the value now in place and hand out another restore.
  WriteAndCheck(old, outcome);
}

}  // namespace zelvan::plan
