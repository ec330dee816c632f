// What a transaction is told: the request's values, and how to wait for
// its answers.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvan {

inline constexpr int kMaxAttempts = 4;

struct Request {
  uint8_t address = 0;
  uint8_t command = 0;        // CID2
  std::vector<uint8_t> info;  // INFO bytes, as the command carries them
};

struct WaitPolicy {
  // Each attempt's wait for its answer (fast mode's time-out); 0: the
  // fixed wait of the line's rate.
  int waitMs = 0;
  // Fast mode: the wait ends at the first whole frame, only an answer that
  // fits the command and comes from the address asked is taken, and before each request what is on the
  // line is dropped, after an unanswered attempt until the line has been
  // quiet for the wait plus `gapMs`.
  bool fast = false;
  int gapMs = 0;
  int attempts = kMaxAttempts;
  // An answer counts only when its ADR is the address asked (a scan, a
  // plan; fast mode always checks it).
  bool checkAddress = false;
  // Fast mode's care for the request's own answer with the fixed wait: the
  // line is cleared before each request as in fast mode, and an answer
  // that does not fit the command is refused (a test plan's verdicts).
  bool ownAnswers = false;
};

}  // namespace zelvan
