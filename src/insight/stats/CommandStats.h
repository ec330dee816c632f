// Per-command figures of the session: transactions, attempts, answers,
// failures by cause, late answers and answer times. Fed by the line worker
// as an attempt subscriber; read by the statistics window and the CLI
// through a snapshot. Thread-safe; OnAttempt takes a short lock only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "transaction/AttemptSubscriber.h"

namespace zelvan {

// Why an attempt failed, as the figures group it.
enum class FailureCause : uint8_t {
  kNoAnswer,    // nothing that began a frame
  kIncomplete,  // a frame begun but not ended at the wait's end (a late answer, often)
  kLateOrForeign,  // fast mode and scans: a frame for another request or address
  kLineNeverQuiet,  // fast mode: the line never went quiet, nothing was sent
  kChecksum,
  kMalformed,   // too short for its fields, or LENGTH not matching the INFO
  kMismatch,    // version or device type (CID1) not the unit's
  kReturnCode,  // RTN other than 0
};

// For a result other than kOk.
FailureCause CauseOf(ParseResult result);

// Answer times of valid answers, in ms from the end of the write to the
// answer's last byte. Late answers are left out: their time belongs to
// another request. All figures are 0 while count is 0.
struct AnswerTimeFigures {
  uint32_t count = 0;
  int32_t minMs = 0;
  double meanMs = 0.0;
  int32_t p95Ms = 0;  // nearest rank: the smallest time at or above 95 % of the times
  int32_t maxMs = 0;
};

struct CommandFigures {
  uint8_t command = 0;     // CID2; 0 in the total row
  uint32_t transactions = 0;
  uint32_t attempts = 0;
  uint32_t answered = 0;   // valid answers, late ones included
  uint32_t noAnswer = 0;
  uint32_t checksum = 0;
  uint32_t malformed = 0;
  uint32_t mismatch = 0;
  uint32_t incomplete = 0;
  uint32_t lateOrForeign = 0;
  uint32_t lineNeverQuiet = 0;  // attempts not sent: Failed() counts them, sent counts do not
  std::vector<std::pair<uint8_t, uint32_t>> returnCodes;  // (RTN, count), RTN ascending
  uint32_t lateAnswers = 0;  // valid answers whose INFO length does not fit the command
  // Fast mode: times bytes were dropped from the line before a request of
  // this command (leftovers, or a late answer within the quiet-line guard).
  uint32_t drops = 0;
  AnswerTimeFigures answerTime;

  uint32_t Failed() const { return attempts - answered; }
  uint32_t ReturnCodeFailures() const;
};

struct CommandStatsSnapshot {
  std::vector<CommandFigures> commands;  // commands used so far, by CID2 ascending
  CommandFigures total;
};

class CommandStats final : public AttemptSubscriber {
 public:
  // Times at or above this land in one overflow slot; the maximum stays exact.
  static constexpr int32_t kHistogramMs = 16384;

  CommandStats();
  ~CommandStats() override;

  void OnAttempt(const AttemptRecord& record) override;
  void OnDropped(const DroppedBytes& drop) override;
  // The console's statistics were cleared: these go with them.
  void OnStatsCleared(int64_t /*utcMs*/) override { Clear(); }

  CommandStatsSnapshot Snapshot() const;
  void Clear();

 private:
  struct Tally;
  static void Count(Tally& tally, const AttemptRecord& record, bool late);
  static CommandFigures Figures(const Tally& tally, uint8_t command);

  mutable std::mutex mutex_;
  std::map<uint8_t, Tally> commands_;
  std::unique_ptr<Tally> total_;
};

}  // namespace zelvan
