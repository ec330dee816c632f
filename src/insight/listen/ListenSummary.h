// What only a listener can tell about a line another master drives, from
// the heard records: that master's cycle (which commands, in what order,
// how often, the gap between its requests), its retries, addresses that
// never answer, frames with bad checksums from either side, answers too
// late for its wait, and the writes it sent with their values. Records of
// our own transactions are left out. One short lock; readers get a copy.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "transaction/AttemptSubscriber.h"

namespace zelvan {

struct HeardCommandFigures {
  uint8_t command = 0;
  uint32_t requests = 0;  // first attempts
  uint32_t retries = 0;   // attempts after the first
  uint32_t answered = 0;  // transactions
  uint32_t unanswered = 0;
  // Mean time between two first attempts of this command; 0 until two came.
  double periodMs = 0.0;
};

struct HeardWrite {
  int64_t utcMs = 0;
  uint8_t address = 0;
  uint8_t command = 0;  // 0x45, 0x49 or 0x4E
  std::string values;   // "temp-setpoint=25.0", "clock=2027-01-04 15:20:00", "power=off"
  bool answered = false;
};

struct ListenSummarySnapshot {
  uint32_t requests = 0;      // every heard request, retries included
  uint32_t transactions = 0;  // ended
  uint32_t answered = 0;
  uint32_t unanswered = 0;
  uint32_t stopped = 0;       // still within their wait when listening ended
  uint32_t retries = 0;
  uint32_t answers = 0;       // answer frames paired with their request
  uint32_t validAnswers = 0;
  uint32_t lateAnswers = 0;
  uint32_t unsolicited = 0;
  uint32_t badChecksumRequests = 0;
  uint32_t badChecksumAnswers = 0;  // paired, late and unsolicited alike
  uint32_t unreadableFrames = 0;
  uint64_t noiseBytes = 0;
  // The master's cycle: first attempts in order, from the first one until
  // the first (address, command) heard again.
  std::vector<std::pair<uint8_t, uint8_t>> cycle;
  double meanGapMs = 0.0;  // between two requests in a row; 0 until two came
  std::vector<HeardCommandFigures> commands;  // by CID2
  std::vector<uint8_t> silentAddresses;       // asked, never a valid answer
  std::vector<HeardWrite> writes;             // the latest kMaxWrites
  int32_t answerMinMs = 0;
  double answerMeanMs = 0.0;
  int32_t answerMaxMs = 0;
};

class ListenSummary final : public AttemptSubscriber {
 public:
  static constexpr size_t kMaxWrites = 100;

  void OnSent(const SentRequest& sent) override;
  void OnAttempt(const AttemptRecord& record) override;
  void OnTransaction(const TransactionOutcome& outcome) override;
  void OnStray(const HeardStray& stray) override;
  void OnStatsCleared(int64_t /*utcMs*/) override;

  ListenSummarySnapshot Snapshot() const;
  // A write's INFO as values: the 0x49 parameter, the 0x4E clock, the 0x45
  // switch. `info` is the request's INFO as byte values.
  static std::string WriteValues(uint8_t command, const std::vector<uint8_t>& info);

 private:
  struct PerCommand {
    HeardCommandFigures figures;
    int64_t firstUtcMs = 0;
    int64_t lastUtcMs = 0;
  };
  struct PerAddress {
    uint32_t requests = 0;
    uint32_t valid = 0;
  };

  mutable std::mutex mutex_;
  ListenSummarySnapshot totals_;  // counts; the rest is built by Snapshot
  std::map<uint8_t, PerCommand> commands_;
  std::map<uint8_t, PerAddress> addresses_;
  std::vector<std::pair<uint8_t, uint8_t>> cycle_;
  bool cycleClosed_ = false;
  std::optional<int64_t> lastRequestUtcMs_;
  double gapSumMs_ = 0.0;
  uint32_t gaps_ = 0;
  uint64_t answerSumMs_ = 0;
  uint32_t answerCount_ = 0;
  std::deque<HeardWrite> writes_;
  std::optional<uint64_t> writeOf_;  // the transaction of the newest write, until it ends
};

}  // namespace zelvan
